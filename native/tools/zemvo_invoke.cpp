// Developer harness: runs one command through the program's own dispatcher and
// runtime, so integration tests and benchmarks exercise exactly what the page
// reaches, without a window.
//
//   zemvo-invoke NAME [JSON-ARGS]
//
// Prints the success value as JSON on stdout (exit 0), or the error text on
// stderr (exit 1). Bad usage exits 2.
//
// ZEMVO_INVOKE_ECHO_PATHS, when set, lists the echo paths the probes may take
// in order of preference ("datagram raw console", any subset), so that tests
// and benchmarks can take each path on a machine where a better one is open;
// the path taken is then written to stderr as "echo path: NAME" after the
// answer. The program itself always takes the best path it can open.
#include "bridge/dispatcher.hpp"
#include "commands.hpp"
#include "platform/descriptor_limit.hpp"
#include "platform/echo.hpp"

#include <sstream>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: zemvo-invoke NAME [JSON-ARGS]\n";
        return 2;
    }
    zemvo::Json args = zemvo::Json::object();
    if (argc == 3) {
        try {
            args = zemvo::Json::parse(argv[2]);
        } catch (const std::exception& e) {
            std::cerr << "zemvo-invoke: JSON-ARGS is not JSON: " << e.what() << "\n";
            return 2;
        }
    }

    zemvo::platform::raise_descriptor_limit();
    const char* paths = std::getenv("ZEMVO_INVOKE_ECHO_PATHS");
    if (paths != nullptr) {
        std::vector<zemvo::platform::EchoPath> allowed;
        std::istringstream words(paths);
        for (std::string w; words >> w;) {
            using P = zemvo::platform::EchoPath;
            if (w == "datagram") allowed.push_back(P::datagram_socket);
            else if (w == "raw") allowed.push_back(P::raw_socket);
            else if (w != "console") {
                std::cerr << "zemvo-invoke: unknown echo path " << w << "\n";
                return 2;
            }
        }
        zemvo::platform::allow_echo_paths(std::move(allowed));
    }

    int code = 0;
    {
        const zemvo::CommandTable table = zemvo::make_command_table();
        zemvo::Runtime runtime;
        const zemvo::Dispatcher dispatcher(table, runtime);

        std::promise<zemvo::Answer> answered;
        auto answer_future = answered.get_future();
        dispatcher.dispatch(argv[1], std::move(args),
                            [&answered](zemvo::Answer a) { answered.set_value(std::move(a)); });
        const zemvo::Answer answer = answer_future.get();

        if (answer) {
            std::cout << zemvo::to_json_text(*answer) << std::endl;
        } else {
            std::cerr << answer.error() << std::endl;
            code = 1;
        }
        if (paths != nullptr) {
            std::cerr << "echo path: " << zemvo::platform::echo_path_name(zemvo::platform::echo_path(runtime.executor()))
                      << std::endl;
        }
        // A lookup abandoned by its command may still sit in a blocking thread for
        // the resolver's whole time-out; the answer is out, so don't wait for it.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(code);
    }
}
