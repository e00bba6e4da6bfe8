#include "platform/documents.hpp"

#include "platform/posix/file_replace.hpp"
#include "platform/posix/unique_fd.hpp"
#include "platform/system_error.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zemvo::platform {

namespace fs = std::filesystem;

namespace {

using Done = std::expected<void, std::string>;

Done failed(int err) { return std::unexpected(system_error_text(err)); }


// The text for a path that is there but is no regular file: a folder says so
// itself; a device, pipe or socket cannot hold a map, and opening one could
// block or act on the device.
int not_regular(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENOTSUP; }

bool no_space(int err) { return err == ENOSPC || err == EDQUOT; }

// Writes every byte, at `offset` when one is given. The error keeps the
// system's code, so a full disk can be told apart from other failures.
std::expected<void, int> write_all(int fd, std::string_view bytes, off_t offset = -1) {
    while (!bytes.empty()) {
        const ssize_t n = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                     : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        if (n == 0) return std::unexpected(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        if (offset >= 0) offset += n;
    }
    return {};
}

// A renamed file is only durable once its folder's entry is on disk too. The
// new content is already in place when this runs, so a failure here does not
// undo the export and is not reported.
void flush_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Names of the temporary files: ".NAME." and 16 hexadecimal digits. A writer
// holds an exclusive lock on its own for as long as it lives.
std::string temp_prefix(const fs::path& target) { return "." + target.filename().string() + "."; }

bool is_temp_name(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 16 || !name.starts_with(prefix)) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string random_temp_name(const fs::path& target) {
    static thread_local std::random_device random;
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
    return temp_prefix(target) + suffix;
}

// Temporary files whose writer died (killed mid-export, a power cut) are
// removed: nobody holds their lock any more. One still being written is locked
// and left alone.
void remove_abandoned_temps(const fs::path& target) {
    const std::string prefix = temp_prefix(target);
    std::error_code ec;
    for (auto it = fs::directory_iterator(target.parent_path(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!is_temp_name(name, prefix)) continue;
        UniqueFd fd(::open(it->path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (!fd) continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Only the file that was checked: the name may have been reused meanwhile.
        struct stat now {};
        if (::lstat(it->path().c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
            ::unlink(it->path().c_str());
        }
    }
}

// The new content before it takes the map file's place.
struct Temp {
    UniqueFd fd;
    std::string name;  // empty while the file has no name
};

// An unnamed file in the folder where the system has them (nothing is left if
// this process dies), else a named one, locked so a later export knows it is
// still in use.
std::expected<Temp, int> create_temp(const fs::path& target, bool unnamed) {
    const fs::path folder = target.parent_path();
    if (unnamed) {
        // The usual permissions (0666 less the umask) here as below.
        UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (fd) {
            if (::flock(fd.get(), LOCK_EX) != 0) return std::unexpected(errno);
            return Temp{std::move(fd), {}};
        }
        // The filesystem or the kernel has no unnamed files: a named one then.
        // A folder that refuses new files refuses the named one the same way.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::unexpected(errno);
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = random_temp_name(target);
        UniqueFd fd(::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd) {
            if (::flock(fd.get(), LOCK_EX) != 0) {
                const int err = errno;
                ::unlink((folder / name).c_str());
                return std::unexpected(err);
            }
            return Temp{std::move(fd), name};
        }
        if (errno != EEXIST) return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

// Gives the finished unnamed file a temporary name of its own (a name cannot
// replace another in one step), which rename then moves over the map file.
bool name_unnamed(Temp& temp, const fs::path& target) {
    const std::string proc = "/proc/self/fd/" + std::to_string(temp.fd.get());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = random_temp_name(target);
        const fs::path path = target.parent_path() / name;
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            ::linkat(temp.fd.get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) {
            temp.name = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Writes over the file itself: used only where a new file could not take its
// place. Space for the new content is reserved first, so a full disk refuses
// the export before anything is changed.
Done write_in_place(int fd, const struct stat& st, std::string_view bytes) {
    const auto size = static_cast<off_t>(bytes.size());
    if (size > st.st_size) {
        const int rc = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
        if (rc != 0 && errno != EOPNOTSUPP && errno != ENOSYS) return failed(errno);
    }
    if (auto written = write_all(fd, bytes, 0); !written) return failed(written.error());
    if (::ftruncate(fd, size) != 0) return failed(errno);
    if (::fsync(fd) != 0) return failed(errno);
    return {};
}

// The target's owner and permissions on the new file. False when the owner
// cannot be kept (only a privileged process may give a file away).
std::expected<bool, int> take_identity(int fd, const struct stat& st) {
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) return std::unexpected(errno);
    if (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            if (errno == EPERM) return false;
            return std::unexpected(errno);
        }
    }
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd, st.st_mode & 07777) != 0) return std::unexpected(errno);
    return true;
}

// The target's extended attributes on the new file: its access control list
// (kept as one), a desktop's tags and labels. False when one cannot be set
// here (a security label only a privileged process may give, say): the file
// is then written where it is, so that it keeps them all.
std::expected<bool, int> take_attributes(int from, int to) {
    std::string names;
    for (;;) {
        const ssize_t size = ::flistxattr(from, nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) return true;  // a filesystem without any
            return std::unexpected(errno);
        }
        if (size == 0) return true;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return std::unexpected(errno);  // ERANGE: one was added meanwhile
    }
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        if (name.empty()) continue;
        ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return std::unexpected(errno);
        }
        value.resize(static_cast<std::size_t>(size));
        size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (size < 0) return std::unexpected(errno);
        if (::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0) {
            if (errno == EPERM || errno == ENOTSUP || errno == EACCES) return false;
            return std::unexpected(errno);
        }
    }
    return true;
}

}  // namespace

namespace posix {

std::expected<fs::path, int> resolve_links(const fs::path& path) {
    fs::path current = path;
    // The kernel's own bound on links followed in one lookup.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) return current;  // a file still to be created
            return std::unexpected(errno);
        }
        if (!S_ISLNK(st.st_mode)) return current;
        std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) return std::unexpected(errno);
        if (static_cast<std::size_t>(n) == link.size()) return std::unexpected(ENAMETOOLONG);
        link.resize(static_cast<std::size_t>(n));
        const fs::path next(link);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return std::unexpected(ELOOP);
}

Done replace_file_with(const fs::path& path, std::string_view bytes, const ReplaceOptions& options) {
    // A map file that is a link (into a synced folder, say) stays a link: the
    // file it points to is the one written, beside which the new one is made.
    // A dangling link gets its file.
    const auto resolved = resolve_links(path);
    if (!resolved) return failed(resolved.error());
    const fs::path& target = *resolved;

    // Never opened for writing unless it is a regular file: a device would be
    // written to (or replaced by a file), a pipe would block for ever.
    struct stat st {};
    bool exists = ::lstat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return failed(errno);
    if (exists && !S_ISREG(st.st_mode)) return failed(not_regular(st.st_mode));

    // An existing file must be one this process may write: a read-only map file
    // refuses the export as writing it in place would, instead of being swapped.
    UniqueFd existing;
    if (exists) {
        existing = UniqueFd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (!existing) return failed(errno == ELOOP ? ENOTSUP : errno);
        if (::fstat(existing.get(), &st) != 0) return failed(errno);
        if (!S_ISREG(st.st_mode)) return failed(not_regular(st.st_mode));
    }

    // A file with other names (hard links) is written where it is: a new file
    // would leave the other names with the old map.
    if (exists && st.st_nlink > 1) return write_in_place(existing.get(), st, bytes);

    remove_abandoned_temps(target);
    auto temp = create_temp(target, options.unnamed_temp);
    if (!temp) {
        // The folder takes no new file but the file itself may be written: its
        // own permission says the user may change it, so it is written in place.
        if (exists && (temp.error() == EACCES || temp.error() == EPERM)) {
            return write_in_place(existing.get(), st, bytes);
        }
        return failed(temp.error());
    }
    const fs::path folder = target.parent_path();
    // Removes a named temporary file on every way out that does not keep it.
    struct Cleanup {
        const fs::path& folder;
        Temp& temp;
        bool kept = false;
        ~Cleanup() {
            if (!kept && !temp.name.empty()) ::unlink((folder / temp.name).c_str());
        }
    } cleanup{folder, *temp};

    if (exists) {
        const auto kept = take_identity(temp->fd.get(), st);
        if (!kept) return failed(kept.error());
        // Replacing it would give the file to this user: written in place, it
        // stays its owner's.
        if (!*kept) return write_in_place(existing.get(), st, bytes);
        // After the permissions: an access control list sets the group bits.
        const auto carried = take_attributes(existing.get(), temp->fd.get());
        if (!carried) return failed(carried.error());
        if (!*carried) return write_in_place(existing.get(), st, bytes);
    }
    if (auto written = write_all(temp->fd.get(), bytes); !written) {
        // Old and new content do not both fit; the new one may fit where the
        // old one is. The temporary file goes first, giving its space back.
        if (exists && no_space(written.error())) {
            temp->fd.reset();
            if (!temp->name.empty()) ::unlink((folder / temp->name).c_str());
            temp->name.clear();
            return write_in_place(existing.get(), st, bytes);
        }
        return failed(written.error());
    }
    if (::fsync(temp->fd.get()) != 0) return failed(errno);
    if (temp->name.empty() && !name_unnamed(*temp, target)) {
        // No way to name an unnamed file here (no /proc): the named way, from the start.
        temp->fd.reset();
        ReplaceOptions named = options;
        named.unnamed_temp = false;
        return replace_file_with(path, bytes, named);
    }
    if (::rename((folder / temp->name).c_str(), target.c_str()) != 0) return failed(errno);
    cleanup.kept = true;
    flush_folder(folder);
    return {};
}

}  // namespace posix

Done replace_file(const fs::path& path, std::string_view bytes) { return posix::replace_file_with(path, bytes, {}); }

std::expected<std::string, std::string> read_file(const fs::path& path, std::size_t limit) {
    // Only regular files: a pipe would block the reader for ever, a device such
    // as /dev/zero never ends. Checked before opening, and again on what was
    // opened, without blocking, in case the path changed in between.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(last_system_error_text());
    if (!S_ISREG(st.st_mode)) return std::unexpected(system_error_text(not_regular(st.st_mode)));
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return std::unexpected(last_system_error_text());
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_system_error_text());
    if (!S_ISREG(st.st_mode)) return std::unexpected(system_error_text(not_regular(st.st_mode)));
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > limit) {
        return std::unexpected(system_error_text(EFBIG));
    }
    std::string bytes;
    // The size only reserves memory ahead; a file that grows while it is read
    // is read to its end, up to the limit.
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_system_error_text());
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > limit) return std::unexpected(system_error_text(EFBIG));
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace zemvo::platform
