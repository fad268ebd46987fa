#include "app/App.h"
#include "app/Showcase.h"

void RegisterScenes(App& app) {
    app.RegisterScene("Showcase", BuildShowcase);
    // The game's splash and game scenes register here and become the default.
}
