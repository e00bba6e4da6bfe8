#pragma once
// A call's responder that gives its reference to the pending reply away with
// the answer. The responder is run, and later destroyed, on whichever worker
// finished the task; if it kept a reference of its own, the main loop could
// deliver first and the last release (WebKit's reply and script context)
// would then happen on that worker. Handed over, the last reference is the
// delivery's, released on the main loop. No toolkit types here: the rule
// stands apart from WebKit's.
#include "bridge/answer.hpp"

#include <memory>
#include <utility>

namespace zemvo::shell {

// `deliver(std::shared_ptr<Pending>, Answer)` queues the delivery on the main
// loop and takes the reference along.
template <typename Pending, typename Deliver>
Responder hand_over(std::shared_ptr<Pending> pending, Deliver deliver) {
    return [pending = std::move(pending), deliver = std::move(deliver)](Answer answer) mutable {
        deliver(std::move(pending), std::move(answer));
    };
}

}  // namespace zemvo::shell
