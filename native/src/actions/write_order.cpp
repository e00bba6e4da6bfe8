#include "actions/write_order.hpp"

namespace zemvo::actions {

WriteOrder::File& WriteOrder::file(const std::string& name) {
    const std::scoped_lock lock(mutex_);
    return files_[name];
}

WriteOrder::Ticket WriteOrder::take(const std::string& name) {
    const std::scoped_lock lock(mutex_);
    return ++files_[name].taken;
}

Answer WriteOrder::write(const std::string& name, Ticket ticket, const std::function<Answer()>& write) {
    File& f = file(name);
    const std::scoped_lock lock(f.writing);
    if (ticket < f.landed) return f.landed_answer;
    Answer answer = write();
    if (answer) {
        f.landed = ticket;
        f.landed_answer = answer;
    }
    return answer;
}

}  // namespace zemvo::actions
