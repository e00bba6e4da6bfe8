#include "actions/notice_commands.hpp"

#include "actions/notice.hpp"

namespace zemvo {

void register_notice_commands(CommandTable& table, platform::Notifier notifier) {
    // Handing a notification to the desktop is one short message to a local
    // service, so it runs inline; its answer tells the page whether to show
    // the text itself instead.
    table.add_sync("notify", {{"title", ArgType::string}, {"body", ArgType::string}},
                   [notifier](const Args& a) -> Answer {
                       const auto shown = notifier(actions::notice_line(a.text(0), actions::kNoticeTitleMax),
                                                   actions::notice_line(a.text(1), actions::kNoticeBodyMax));
                       if (!shown) return fail(shown.error());
                       return Json(true);
                   });
}

}  // namespace zemvo
