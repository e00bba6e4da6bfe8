// UPnP descriptions: any text is read or refused without a crash, a hang or
// a blow-up; what is read is never longer than the text it came from.
#include "discovery/recognition/description.hpp"
#include "discovery/recognition/device_text.hpp"
#include "fuzz_check.hpp"

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml = fuzz::as_text(data, size);
    const auto d = discovery::read_description(xml);
    if (!d) return 0;
    fuzz::require(size <= discovery::description_limit, "nothing over the limit is read");
    for (const auto* member : {&d->friendly_name, &d->device_type, &d->manufacturer, &d->model_name}) {
        fuzz::require(member->size() <= size, "no member longer than the document");
        const std::string clean = discovery::clean_device_text(*member);
        for (const char c : clean) fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "no control bytes");
    }
    return 0;
}
