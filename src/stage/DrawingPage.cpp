#include "stage/DrawingPage.h"

#include "platform/engine/GameObject.h"
#include "platform/paint/PaintableSurface.h"
#include "platform/render/Renderer.h"

void DrawingPage::ResetCanvas() {
    canvas = std::make_shared<pb::RenderTexture>(width, height);
    if (lineArt) {
        if (lineArt->Width() == width && lineArt->Height() == height) {
            canvas->SetPixels(lineArt->Pixels());
        } else {
            // Nearest texel, for line art made at another size.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    canvas->SetPixel(
                        x, y,
                        lineArt->GetPixel(x * lineArt->Width() / width, y * lineArt->Height() / height));
        }
    }
    canvas->name = gameObject()->name;
    if (auto* renderer = gameObject()->GetComponent<pb::MeshRenderer>())
        renderer->GetMaterial()->mainTexture = canvas;
    if (auto* surface = gameObject()->GetComponentInChildren<pb::PaintableSurface>(true)) {
        surface->texture = canvas;
        // The page's lines stay on top of the paint, as on a coloring page.
        surface->ink =
            lineArt && lineArt->Width() == width && lineArt->Height() == height ? lineArt : nullptr;
    }
}
