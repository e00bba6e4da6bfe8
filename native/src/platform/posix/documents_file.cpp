#include "platform/documents.hpp"

#include "platform/system_error.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace zemvo::platform {

namespace fs = std::filesystem;

namespace {

using Done = std::expected<void, std::string>;

Done failed(int err) { return std::unexpected(system_error_text(err)); }

// Closes the descriptor and removes the temporary file unless it was kept.
class TempFile {
public:
    TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }
    void keep() { kept_ = true; }

private:
    int fd_;
    std::string path_;
    bool kept_ = false;
};

// A new file beside target, created with the usual permissions (0666 less the
// umask, so the folder's default ACL applies too).
std::expected<TempFile, int> create_beside(const fs::path& target) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[20];
        std::snprintf(suffix, sizeof suffix, ".%08x%08x", random(), random());
        const fs::path temp = target.parent_path() / ("." + target.filename().string() + suffix);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return std::expected<TempFile, int>(std::in_place, fd, temp.string());
        if (errno != EEXIST) return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

Done write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(errno);
        }
        if (n == 0) return std::unexpected(std::string("failed to write whole buffer"));
        bytes.remove_prefix(static_cast<std::size_t>(n));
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

}  // namespace

Done replace_file(const fs::path& path, std::string_view bytes) {
    // A map file that is a link (into a synced folder, say) stays a link: the
    // file it points to is the one replaced.
    fs::path target = path;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        if (auto real = fs::canonical(path, ec); !ec) target = real;
    }

    // An existing file must be one this process may write: a read-only map file
    // refuses the export as writing it in place would, instead of being swapped.
    std::optional<mode_t> mode;
    const int existing = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (existing >= 0) {
        struct stat st {};
        const int rc = ::fstat(existing, &st);
        const int err = errno;
        ::close(existing);
        if (rc != 0) return failed(err);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return failed(errno);
    }

    auto temp = create_beside(target);
    if (!temp) return failed(temp.error());
    if (mode && ::fchmod(temp->fd(), *mode) != 0) return failed(errno);
    if (auto written = write_all(temp->fd(), bytes); !written) return written;
    if (::fsync(temp->fd()) != 0) return failed(errno);
    if (temp->close() != 0) return failed(errno);
    if (::rename(temp->path().c_str(), target.c_str()) != 0) return failed(errno);
    temp->keep();
    flush_folder(target.parent_path());
    return {};
}

std::expected<std::string, std::string> read_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(last_system_error_text());
    std::string bytes;
    // The size only reserves memory ahead; the file is read to its end whatever it is.
    if (struct stat st {}; ::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return std::unexpected(system_error_text(err));
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace zemvo::platform
