#include <cstdio>
#include <string>

#include "app/App.h"

// Mesa's software driver does not free a window surface's buffer when the surface goes; the
// leak checker of sanitizer builds is told so (the hook is unused in other builds).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n";
}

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
