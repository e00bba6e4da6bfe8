#include "shell/gtk/page_scheme.hpp"

#include "shell/page_address.hpp"

#include <string>

namespace zemvo::shell {
namespace {

void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& page = *static_cast<const std::string*>(user_data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path == nullptr || resource_for_path(path) != Resource::page) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path ? path : "");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The page text lives for the whole run, so the stream can borrow it.
    GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(page.size()));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, const std::string& page) {
    // Not registered as local or as a CORS-enabled scheme: the page needs
    // neither, and a local scheme would break same-origin requests.
    const std::string scheme(kSchemePageBase.substr(0, kSchemePageBase.find(':')));
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, const_cast<std::string*>(&page), nullptr);
}

}  // namespace zemvo::shell
