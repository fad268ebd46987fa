/*
 * Checks the scene's geometry by projecting the corners of its boxes to the screen and comparing
 * the resulting rectangles, with a fresh launch for each screen size. Two further tests run at a
 * single size: one compares boxes in world space while the next book comes in, the other looks at
 * the order of the items in a built render frame. The corner arithmetic takes each mesh to be a
 * unit cube centred on its transform and scaled to size, so a mesh of another shape would be
 * measured wrongly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/GameSceneFixture.h"
#include "painting/BrushController.h"
#include "painting/BrushEffecter.h"
#include "painting/BrushSelecter.h"
#include "painting/FingerEffecter.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "scene/AutoPlayer.h"
#include "stage/CameraEffecter.h"
#include "stage/ReflectPrinter.h"
#include "stage/StageManager.h"

// What the player must see at every screen shape from 9 : 21 to 4 : 3.
namespace {

// Starts inside out, so the first point added sets both corners. A rectangle without points passes
// Inside for any ordinary outer one, so a missing object has to be reported separately, as
// ScreenBox does.
struct Rect {
    glm::vec2 min{1e9f}, max{-1e9f};
    void Add(glm::vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool Inside(const Rect& outer) const {
        return min.x >= outer.min.x && min.y >= outer.min.y && max.x <= outer.max.x && max.y <= outer.max.y;
    }
};

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{1080, 2520}, {1080, 2340}, {1440, 2960}, {1080, 1920}, {1536, 2048}};

class StageLayout : public pbtest::GameSceneTest {
  protected:
    ReflectPrinter* Book() { return StageManager::instance->mainObj; }
    static glm::vec2 Screen(glm::vec3 p) { return glm::vec2(pb::Camera::Main()->WorldToScreenPoint(p)); }
    // The screen rectangle of a unit box object (a mesh scaled to size), all eight corners.
    static Rect ScreenBox(const char* name) {
        Rect r;
        pb::GameObject* o = pb::GameObject::Find(name);
        EXPECT_NE(o, nullptr) << "no " << name << " in the scene";
        if (!o) return r;
        pb::Transform* t = o->transform();
        // The three low bits of i choose the sign on x, y and z: 5 stands for the corner at +x,
        // -y, +z.
        for (int i = 0; i < 8; ++i)
            r.Add(Screen(t->TransformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f})));
        return r;
    }
    // Inside the page box however it is turned: the rectangle its nearest edges leave.
    static Rect InnerScreenBox(pb::Transform* t) {
        Rect r;
        float side[2][2] = {{-1e9f, 1e9f}, {-1e9f, 1e9f}};  // x of the z -0.5 / +0.5 corners: min of max, max of min
        float ys[2][2] = {{-1e9f, 1e9f}, {-1e9f, 1e9f}};
        for (int i = 0; i < 8; ++i) {
            glm::vec3 l{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
            glm::vec2 s = Screen(t->TransformPoint(l));
            // Sorts the corners into their z half for the left and right edges and their y half
            // for the bottom and top. In each half the largest and smallest screen coordinates are
            // kept, since which one is the inner limit depends on the side it ends up on.
            int zi = l.z > 0, yi = l.y > 0;
            side[zi][0] = std::max(side[zi][0], s.x);
            side[zi][1] = std::min(side[zi][1], s.x);
            ys[yi][0] = std::max(ys[yi][0], s.y);
            ys[yi][1] = std::min(ys[yi][1], s.y);
        }
        // A turned page can have either z half on the left. With z -0.5 corners at x 100 and 120
        // and z +0.5 corners at 880 and 900, the first half is left, and the inner rectangle runs
        // from 120 to 880.
        bool zLeft = side[0][1] < side[1][1];
        r.min.x = zLeft ? side[0][0] : side[1][0];
        r.max.x = zLeft ? side[1][1] : side[0][1];
        // No such choice for y: the lower half is taken to be at the bottom of the screen, which
        // holds as long as the page is not upside down.
        r.min.y = ys[0][0];
        r.max.y = ys[1][1];
        return r;
    }
    static Rect ScreenRect() {
        Rect r;
        r.Add({0, 0});
        r.Add({float(pb::Screen::Width()), float(pb::Screen::Height())});
        return r;
    }
};

TEST_F(StageLayout, TheOpenBookAndTheRackFitWhilePaintingAndThePrintFitsAfterThePullBack) {
    for (Shape s : kShapes) {
        pb::Engine::Get().Reset();
        pb::Screen::SetSize(s.w, s.h);
        Launch();
        ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return Book()->IsBrushInHand(); }, 120));
        // Painting: the drawing page, the tray and both brush models in view.
        EXPECT_TRUE(InnerScreenBox(Book()->drawPageRenderer->transform()).Inside(ScreenRect())) << s.w << "x" << s.h;
        EXPECT_TRUE(ScreenBox("Tray").Inside(ScreenRect())) << s.w << "x" << s.h;
        for (int i = 0; i < 2; ++i)
            for (auto* r : BrushSelecter::instance->GetBrush(i)->gameObject()->GetComponentsInChildren<pb::MeshRenderer>())
                for (int c = 0; c < 8; ++c) {
                    glm::vec3 l{c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f};
                    glm::vec2 p = Screen(r->transform()->TransformPoint(l));
                    EXPECT_TRUE(p.x >= 0 && p.x <= s.w && p.y >= 0 && p.y <= s.h)
                        << "brush " << i << " " << r->gameObject()->name << " at " << s.w << "x" << s.h;
                }

        // The print: the book in the middle at the pull-back's field of view, the easel and the
        // case away and out of sight.
        Book()->transform()->SetLocalPosition({0, 0.3f, 0.7f});
        // The print's state is set by hand instead of being played: a field of view of 80 and the
        // case at y 22 are the values the print itself arrives at.
        pb::Camera::Main()->fieldOfView = 80;
        Book()->caseTrans->SetLocalPosition({Book()->caseTrans->LocalPosition().x, 22, Book()->caseTrans->LocalPosition().z});
        EXPECT_TRUE(ScreenBox("Cover").Inside(ScreenRect())) << s.w << "x" << s.h;
        Rect tray = ScreenBox("Tray");
        // Screen y grows upwards, so even the tray's lowest corner has to be above the top edge.
        EXPECT_GT(tray.min.y, float(s.h)) << "the case away shows at " << s.w << "x" << s.h;
    }
}

TEST_F(StageLayout, TheTapPromptStaysOnTheClosedPageAtEverySpot) {
    for (Shape s : kShapes) {
        pb::Engine::Get().Reset();
        pb::Screen::SetSize(s.w, s.h);
        Launch();
        ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return Book()->IsBrushInHand(); }, 120));
        glm::vec2 done;
        ASSERT_TRUE(AutoPlayer::ScreenCentreOf("BtnDone", done));
        pb::Input::PushFingerDown(1, done);
        Frames(1);
        pb::Input::PushFingerUp(1, done);
        Frames(FramesFor(1));
        auto* prompt = Find<FingerEffecter>();
        ASSERT_NE(prompt, nullptr);
        // Measured after the second that closes the book, so this is the page as the player sees
        // it when the prompt appears.
        Rect page = InnerScreenBox(Book()->printPageTrans->GetChild(0));
        auto* ring = prompt->circleTrans->gameObject()->GetComponent<pb::SpriteRenderer>();
        // The spots' corners, with the ring at its widest.
        for (glm::vec2 spot : {glm::vec2(-2, -1), glm::vec2(2, -1), glm::vec2(-2, 4), glm::vec2(2, 4)}) {
            prompt->transform()->SetLocalPosition({spot, -1});
            prompt->circleTrans->SetLocalScale(glm::vec3(3.5f));
            glm::vec3 c = prompt->circleTrans->Position();
            // Half the sprite's width times its full scale in the world: a sprite 1 unit wide at a
            // scale of 3.5 has a radius of 1.75. The ends of the two diameters then stand for the
            // whole ring.
            float r = ring->sprite->Size().x * 0.5f * prompt->circleTrans->LossyScale().x;
            Rect shown;
            for (glm::vec3 d : {glm::vec3(r, 0, 0), glm::vec3(-r, 0, 0), glm::vec3(0, r, 0), glm::vec3(0, -r, 0)})
                shown.Add(Screen(c + d));
            EXPECT_TRUE(shown.Inside(page)) << spot.x << "," << spot.y << " at " << s.w << "x" << s.h;
            // The ring is centred on the label's bob, from y 0.3 to 0.5 in the label's frame.
            glm::vec3 centre = prompt->textTrans->Parent()->InverseTransformPoint(c);
            EXPECT_NEAR(centre.x, prompt->textTrans->LocalPosition().x, 1e-4);
            EXPECT_NEAR(centre.y, 0.4f, 0.05f);
        }
    }
}

struct Box {
    glm::vec3 min{1e9f}, max{-1e9f};
    // The comparisons are strict, so boxes that merely touch, such as a book resting on a surface,
    // do not count as cutting each other.
    bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y && min.z < o.max.z &&
               o.min.z < max.z;
    }
};
// The box is aligned with the world axes, so for a turned part it is larger than the part. Two
// such boxes apart prove the parts are apart, while an overlap may be a near miss.
Box WorldBox(pb::Transform* t) {
    Box b;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p = t->TransformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

TEST_F(StageLayout, TheNextBookNeverCutsTheTableOrTheEaselOnItsWayUp) {
    Launch();
    ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return Book()->IsBrushInHand(); }, 120));
    std::vector<pb::Transform*> scenery;
    for (const char* name : {"TableTop", "TableFront", "Stand"}) {
        pb::GameObject* o = pb::GameObject::Find(name);
        ASSERT_NE(o, nullptr) << "no " << name << " in the scene";
        scenery.push_back(o->transform());
    }
    // From where the print leaves the easel, the whole entrance, frame by frame.
    CameraEffecter::instance->easelTrans->SetLocalPosition({0, -30, CameraEffecter::instance->easelTrans->LocalPosition().z});
    StageManager::instance->OnClickStart();
    // Each pass checks before it steps, so the starting position is covered as well as the frame
    // at 1.6 s.
    for (int frame = 0; frame <= FramesFor(1.6); ++frame) {
        for (auto* part : Book()->gameObject()->GetComponentsInChildren<pb::MeshRenderer>()) {
            Box b = WorldBox(part->transform());
            for (auto* t : scenery)
                ASSERT_FALSE(b.Overlaps(WorldBox(t)))
                    << part->gameObject()->name << " cuts " << t->gameObject()->name << " at frame " << frame;
        }
        Frames(1);
    }
    // The book is at its resting height, which shows that the loop covered the entrance to its
    // end.
    EXPECT_NEAR(Book()->transform()->Position().y, 0.3f, 1e-3);
}

TEST_F(StageLayout, TheBrushEffectIsDrawnOverTheScenery) {
    Launch();
    ASSERT_TRUE(pb::Engine::Get().RunUntil([&] { return Book()->IsBrushInHand(); }, 120));
    Frames(1);
    const pb::RenderFrame& frame = pb::RenderSystem::Get().BuildFrame();
    auto* effect = BrushSelecter::instance->GetBrush(Book()->CurrentBrushIdx())->brushEffecter;
    const auto& items = frame.passes.at(0).items;
    // Starts at the item count, meaning nothing is drawn on top; the loop lowers it to the first
    // such item.
    size_t firstOnTop = items.size();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].onTop) firstOnTop = std::min(firstOnTop, i);
    int effectItems = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* c = items[i].source.Get();
        // An item belongs to the effect if its component sits on the effect's object or on a
        // direct child; anything deeper would be missed by the count below.
        bool ofEffect = c && (c->gameObject() == effect->gameObject() ||
                              c->transform()->Parent() == effect->transform());
        if (!ofEffect) continue;
        ++effectItems;
        EXPECT_TRUE(items[i].onTop) << c->gameObject()->name;
        EXPECT_GE(i, firstOnTop);
    }
    EXPECT_EQ(effectItems, 4);  // the outline, the disc and the two bars
    // From the first item on top to the end of the list there must be no other kind, so no scenery
    // can be drawn after the effect.
    for (size_t i = firstOnTop; i < items.size(); ++i) EXPECT_TRUE(items[i].onTop);
}

}  // namespace
