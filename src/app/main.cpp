/*
 * Parses the command line, registers the scenes and returns the app's exit code; a bad command
 * line returns 2 before any scene exists.
 */
#include <cstdio>
#include <string>

#include "app/App.h"

int main(int argc, char** argv) {
    AppOptions options;
    std::string error;
    if (!App::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "printbook: %s\n%s", error.c_str(), App::Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(App::Usage().c_str(), stdout);
        return 0;
    }
    App& app = App::Get();
    RegisterScenes(app);
    return app.Run(options);
}
