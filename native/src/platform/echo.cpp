#include "platform/echo.hpp"

namespace zemvo::platform {

std::string_view echo_path_name(EchoPath path) {
    switch (path) {
        case EchoPath::datagram_socket: return "datagram";
        case EchoPath::raw_socket: return "raw";
        case EchoPath::system_service: return "system";
        case EchoPath::console_tool: return "console";
    }
    return "console";
}

}  // namespace zemvo::platform
