#pragma once
// Each console probe holds a child process and three descriptors while it
// runs, and one process may run many probes at once (a scan beside a Check
// all, several windows' worth of calls): the usual soft limit of 1024 open
// descriptors is far below what the system allows, and running out of them
// must never look like a device that does not answer.

namespace zemvo::platform {

// Raises this process's soft limit on open descriptors to the hard limit (or
// to the most the kernel takes). Called once at start; a failure leaves the
// limit as it was.
void raise_descriptor_limit();

}  // namespace zemvo::platform
