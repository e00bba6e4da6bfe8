#include "actions/wake.hpp"

#include "platform/system_error.hpp"

#include <asio/io_context.hpp>
#include <asio/ip/address_v4.hpp>
#include <asio/ip/udp.hpp>
#include <asio/socket_base.hpp>

#include <optional>

namespace zemvo::actions {

WakeSender system_wake_sender() {
    return [](std::span<const std::uint8_t> packet, std::span<const std::uint32_t> destinations,
              std::uint16_t port) -> std::expected<void, std::string> {
        asio::io_context io;
        asio::ip::udp::socket socket(io);
        asio::error_code ec;
        socket.open(asio::ip::udp::v4(), ec);
        if (!ec) socket.set_option(asio::socket_base::broadcast(true), ec);
        if (ec) return std::unexpected(platform::system_error_text(ec.value()));
        // A destination the system cannot reach (an interface gone down since
        // it was listed, say) must not keep the packet from the others.
        std::optional<asio::error_code> first_failure;
        bool any_sent = false;
        for (const std::uint32_t to : destinations) {
            const asio::ip::udp::endpoint where(asio::ip::address_v4(to), port);
            socket.send_to(asio::buffer(packet.data(), packet.size()), where, 0, ec);
            if (!ec) any_sent = true;
            else if (!first_failure) first_failure = ec;
        }
        if (any_sent) return {};
        return std::unexpected(platform::system_error_text(first_failure ? first_failure->value() : 0));
    };
}

}  // namespace zemvo::actions
