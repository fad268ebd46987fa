/*
 * Builds the color store's UI around the stage: the palette row, the store button and window, the
 * notice banner, the floating message, and the tutorial hands in the world. BuildStoreAndHints
 * loads the pictures once and calls the builders in an order that also sets what draws on top. The
 * pointers between palette, store and add button are set only after all of them exist. A picture
 * that cannot be read leaves a null sprite, and the builder that uses it puts a plain shape or a
 * letter in its place.
 */
#include "scene/StoreBuild.h"

#include "scene/UiParts.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/pool/Pool.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "rewards/PannelNotify.h"
#include "stage/BtnDone.h"
#include "stage/BtnPlus.h"
#include "stage/InGamePannel.h"
#include "stage/ReflectPrinter.h"
#include "stage/TutorialManager.h"
#include "store/BtnBuyColor.h"
#include "store/ColorSelector.h"
#include "store/PaletteScroll.h"
#include "store/Pallete.h"
#include "store/Store.h"
#include "store/StoreFeedback.h"

using pb::Color;
using pb::GameObject;
using pb::Transform;
using ui::Rect;
using ui::UiObject;

namespace {

const Color kInk = Color::Hex(0x3A2A1E);
const Color kPaper = Color::Hex(0xFFF8EC);
const Color kCard = Color::Hex(0xFFFFFF);
const Color kShop = Color::Hex(0xE0664F);
const Color kGold = Color::Hex(0xF2B632);

// Layout in canvas units.
constexpr float kSwatch = 108;                // a palette color at rest (1.2 times when selected)
// 9 * 108 + 8 * 16 = 1100, so eight colors and the button leave 100 units of the tray free.
constexpr float kSwatchGap = 16;              // 8 colors and the add button fit the 1200 tray unscrolled
constexpr float kRowY = 182;                  // the row's centre above the in-game panel's centre
constexpr glm::vec2 kStoreBtnIn{-145, -330};  // at the right edge, under the wallet
constexpr glm::vec2 kWindow{1160, 1820};      // the store window at scale 1 (open: 0.8)
constexpr glm::vec2 kSale{250, 300};          // one sale button
constexpr int kColumns = 4;
constexpr float kGap = 24;

// The pictures of this file (tools/gen_store_art.py, and the gallery's coin and rays from
// tools/gen_ui_art.py); none: plain shapes stand in.
struct Art {
    pb::SpritePtr handHold, handDraw, glow, check, close, shop, coin, ribbon, ring, star;
};

pb::SpritePtr LoadSprite(const GameData& data, const std::string& file, glm::vec2 pivot = {0.5f, 0.5f},
                         float pixelsPerUnit = 100) {
    // A file that cannot be read gives null, and the code that uses the sprite tests for it. The
    // pivot is a fraction of the picture's size, counted from the lower left.
    pb::TexturePtr texture = pb::ReadPngFile(data.AssetPath(file));
    if (!texture) return nullptr;
    auto sprite = pb::Sprite::FromTexture(texture, pixelsPerUnit);
    sprite->pivot = pivot;
    return sprite;
}

Art LoadArt(const GameData& d) {
    Art a;
    // The hands: the pivot is the fingertip, near the picture's upper left.
    a.handHold = LoadSprite(d, "store/hand_hold.png", {60 / 256.0f, 1 - 60 / 320.0f}, 85);
    // The same pivot and scale for both hands, so swapping one for the other keeps the fingertip
    // in place. The y is turned over because pivots count from the bottom: 60 pixels from the top
    // of 320 is 1 - 0.1875 = 0.8125.
    a.handDraw = LoadSprite(d, "store/hand_draw.png", {60 / 256.0f, 1 - 60 / 320.0f}, 85);
    a.glow = LoadSprite(d, "ui/rays.png");
    a.check = LoadSprite(d, "store/check.png");
    a.close = LoadSprite(d, "store/close.png");
    a.shop = LoadSprite(d, "store/shop.png");
    a.coin = LoadSprite(d, "ui/coin.png");
    a.ribbon = LoadSprite(d, "store/banner.png");
    a.ring = LoadSprite(d, "store/ring.png");
    a.star = LoadSprite(d, "store/star.png");
    return a;
}

// Covers its parent.
GameObject* Fill(pb::Scene& s, const char* name, Transform* parent) {
    GameObject* o = s.CreateUiObject(name, parent);
    pb::RectTransform* r = Rect(o);
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    return o;
}

pb::Image* Picture(GameObject* o, const pb::SpritePtr& sprite, Color color, bool raycast = false) {
    auto* image = o->AddComponent<pb::Image>();
    image->sprite = sprite;
    image->color = color;
    image->preserveAspect = sprite != nullptr;
    // Touches are off by default here and on in Panel: a picture lying over a button would
    // otherwise take its taps.
    image->raycastTarget = raycast;
    return image;
}

pb::Image* Panel(GameObject* o, Color color, float corner, bool raycast = true) {
    pb::Image* image = ui::AddImage(o, color, corner);
    image->raycastTarget = raycast;
    return image;
}

pb::Text* Label(GameObject* o, const std::string& text, int size, Color color, bool bold = true) {
    pb::Text* t = ui::AddLabel(o, text, size, color);
    if (bold) t->font = pb::Font::Bold();
    return t;
}

// A round color of the row: its own image shows the color and is what grows.
void BuildSelectorParts(pb::Scene& s, GameObject& root) {
    // Fills an object that already exists, so the pool's template and the starting row build the
    // very same parts. The face image goes on the root itself, which is why BuildPalette colors
    // the root.
    Rect(&root)->sizeDelta = {kSwatch, kSwatch};
    auto* face = root.AddComponent<pb::Image>();
    face->sprite = pb::Sprite::Circle();
    auto* rim = Picture(Fill(s, "Rim", root.transform()), pb::Sprite::Ring(), Color(0, 0, 0, 0.22f));
    rim->preserveAspect = false;
    auto* button = root.AddComponent<pb::Button>();
    auto* selector = root.AddComponent<ColorSelector>();
    button->AddListener([selector] { selector->OnClickBtn(); });
}

pb::Template SelectorTemplate() {
    pb::Template t{"ColorSelector", [](GameObject& root) { BuildSelectorParts(*root.GetScene(), root); }};
    t.ui = true;
    return t;
}

// The add button: a spinning highlight (first child, hidden), the round face and its plus.
pb::Template AddButtonTemplate(pb::SpritePtr glow) {
    // The glow is captured by value because the palette keeps the template after the loaded Art is
    // gone.
    pb::Template t{"BtnPlus", [glow](GameObject& root) {
                       pb::Scene& s = *root.GetScene();
                       Rect(&root)->sizeDelta = {kSwatch, kSwatch};
                       GameObject* effect = UiObject(s, "Effect", root.transform(), {0, 0}, {230, 230});
                       Picture(effect, glow ? glow : pb::Sprite::Disc(), Color::Hex(0xFFE27A, 0.9f));
                       effect->SetActive(false);
                       GameObject* face = Fill(s, "Face", root.transform());
                       // The root has no image of its own, so the face takes the touches and is
                       // also the button's target graphic.
                       auto* image = Picture(face, pb::Sprite::Circle(), Color::White(), true);
                       image->preserveAspect = false;
                       Picture(Fill(s, "Rim", face->transform()), pb::Sprite::Ring(), Color(0, 0, 0, 0.22f))
                           ->preserveAspect = false;
                       GameObject* plus = Fill(s, "Plus", face->transform());
                       Rect(plus)->anchoredPosition = {0, 4};
                       Label(plus, "+", 96, kShop);
                       auto* button = root.AddComponent<pb::Button>();
                       button->targetGraphic = image;
                       root.AddComponent<BtnPlus>();
                   }};
    t.ui = true;
    return t;
}

Pallete* BuildPalette(pb::Scene& s, InGamePannel* panel, ReflectPrinter* book, const StoreData& d,
                      const Art& art) {
    // The tray is 108 + 44 = 152 high: a selected color, 1.2 * 108 = 129.6, stays inside, and the
    // corner of 76 is half the height, so the ends are round.
    GameObject* view = UiObject(s, "PalleteView", panel->transform(), {0, kRowY}, {1200, kSwatch + 44});
    Panel(view, Color::Hex(0xFFF8EC, 0.85f), 76);  // takes the touches between the colors: no paint there
    GameObject* row = UiObject(s, "PalleteRow", view->transform(), {0, 0}, {0, kSwatch}, {0, 0.5f});

    auto* pallete = view->AddComponent<Pallete>();
    pallete->mainObj = book;
    pallete->contentTrans = Rect(row);
    pallete->colorPrefab = SelectorTemplate();
    pallete->addColorPrefab = AddButtonTemplate(art.glow);
    pallete->currentColorId = d.startColorId;
    for (size_t i = 0; i < d.paletteColors.size(); ++i) {
        GameObject* o = s.CreateUiObject("Color" + std::to_string(i), row->transform());
        BuildSelectorParts(s, *o);
        // The color goes both to the image, which shows it, and to the selector's thisColor; the
        // two must agree.
        o->GetComponent<pb::Image>()->color = d.paletteColors[i];
        auto* selector = o->GetComponent<ColorSelector>();
        selector->brush = book;
        selector->thisColor = d.paletteColors[i];
        pallete->colorList.push_back(selector);
    }
    // Through the pool, as every later one: the first color added sends it back there.
    pb::Pool::Get().Spawn(pallete->addColorPrefab, row->transform());

    // The add button must stay the row's last child here: BuildStoreAndHints picks it from there
    // to wire it.
    auto* scroll = view->AddComponent<PaletteScroll>();
    scroll->content = Rect(row);
    scroll->itemWidth = kSwatch;
    scroll->spacing = kSwatchGap;
    return pallete;
}

// Comes back without a listener, as the store does not exist yet; BuildStoreAndHints adds it.
pb::Button* BuildStoreButton(pb::Scene& s, Transform* canvas, const Art& art) {
    GameObject* o = UiObject(s, "StoreBtn", canvas, kStoreBtnIn, {230, 150}, {1, 1});
    Panel(o, kShop, 52);
    auto* button = o->AddComponent<pb::Button>();
    GameObject* icon = UiObject(s, "Icon", o->transform(), {0, 14}, {92, 92});
    if (art.shop) {
        Picture(icon, art.shop, Color::White());
    } else {
        Picture(icon, pb::Sprite::Circle(), Color::White())->preserveAspect = false;
    }
    Label(UiObject(s, "Label", o->transform(), {0, -46}, {220, 50}), "SHOP", 40, Color::White());
    return button;
}

BtnBuyColor* BuildSaleButton(pb::Scene& s, Transform* grid, int i, const SaleItem& item, const Art& art) {
    int col = i % kColumns, line = i / kColumns;
    float gridW = kColumns * kSale.x + (kColumns - 1) * kGap;
    glm::vec2 pos{-gridW / 2 + kSale.x / 2 + float(col) * (kSale.x + kGap),
                  -kSale.y / 2 - float(line) * (kSale.y + kGap)};
    GameObject* o = UiObject(s, ("Sale" + std::to_string(i)).c_str(), grid, pos, kSale, {0.5f, 1});
    Panel(o, kCard, 36);
    auto* button = o->AddComponent<pb::Button>();

    GameObject* swatch = UiObject(s, "Swatch", o->transform(), {0, 40}, {170, 170});  // child 0
    Picture(swatch, pb::Sprite::Circle(), item.color)->preserveAspect = false;
    Picture(Fill(s, "Rim", swatch->transform()), pb::Sprite::Ring(), Color(0, 0, 0, 0.2f))->preserveAspect =
        false;
    GameObject* price = UiObject(s, "Price", o->transform(), {44, -98}, {160, 70});  // child 1
    Label(price, "", 58, kInk)->alignment = pb::TextAnchor::MiddleLeft;
    GameObject* coin = UiObject(s, "Coin", o->transform(), {-78, -98}, {62, 62});  // child 2: left alone
    Picture(coin, art.coin ? art.coin : pb::Sprite::Circle(), art.coin ? Color::White() : kGold);
    // The last child, so it covers the swatch, price and coin when shown. It takes no touches
    // itself and starts hidden.
    GameObject* mask = Fill(s, "SoldMask", o->transform());  // child 3
    Panel(mask, Color(0.12f, 0.09f, 0.07f, 0.78f), 36, false);
    GameObject* check = UiObject(s, "Check", mask->transform(), {0, 40}, {150, 150});
    Picture(check, art.check ? art.check : pb::Sprite::Ring(),
            art.check ? Color::White() : Color::Hex(0x6BD98A));
    // A darker band under the word, so the price's coin left beneath does not read as part of it.
    Panel(UiObject(s, "SoldBand", mask->transform(), {0, -98}, {kSale.x - 28, 78}),
          Color(0.12f, 0.09f, 0.07f, 0.85f), 26, false);
    Label(UiObject(s, "Sold", mask->transform(), {0, -98}, {220, 70}), "SOLD", 54, Color::White());
    mask->SetActive(false);

    auto* sale = o->AddComponent<BtnBuyColor>();
    sale->thisColor = item.color;
    sale->price = item.price;
    button->AddListener([sale] { sale->OnClickBuy(); });
    return sale;
}

Store* BuildStoreWindow(pb::Scene& s, Transform* canvas, const StoreData& d, const Art& art) {
    GameObject* root = Fill(s, "Store", canvas);
    Panel(root, Color(0.05f, 0.04f, 0.03f, 0.5f), 0);  // nothing behind the window takes a touch
    GameObject* window = UiObject(s, "Window", root->transform(), {0, 0}, kWindow);
    // At 0.8 the window measures 928 x 1456 canvas units; the sizes and positions of its children
    // are in unscaled units.
    window->transform()->SetLocalScale(glm::vec3(0.8f));
    Panel(window, Color::Hex(0x7A5237), 72);
    GameObject* paper = UiObject(s, "Paper", window->transform(), {0, 0}, kWindow - glm::vec2(36));
    Panel(paper, kPaper, 58, false);
    Label(UiObject(s, "Title", window->transform(), {0, -110}, {800, 120}, {0.5f, 1}), "COLOR SHOP", 88,
          kInk);

    GameObject* close = UiObject(s, "BtnClose", window->transform(), {-96, -96}, {130, 130}, {1, 1});
    Panel(close, kShop, 65);
    auto* closeButton = close->AddComponent<pb::Button>();
    GameObject* x = Fill(s, "X", close->transform());
    if (art.close)
        Picture(x, art.close, Color::White());
    else
        Label(x, "X", 70, Color::White());

    // Starts 44 below the title's lower edge (110 + 60 = 170). Four lines of buttons end at 910 -
    // 214 - 1272 = -576, or -461 on the canvas at scale 0.8; a fifth would end at -720, where the
    // floating message sits.
    GameObject* grid = UiObject(s, "Grid", window->transform(), {0, -214}, {kWindow.x, 0}, {0.5f, 1});
    // Store sits on the full-screen root and gets the window separately, so the window can move or
    // scale without the backdrop.
    auto* store = root->AddComponent<Store>();
    store->storeTrans = Rect(window);
    for (size_t i = 0; i < d.items.size(); ++i)
        store->colorSellList.push_back(BuildSaleButton(s, grid->transform(), int(i), d.items[i], art));
    closeButton->AddListener([store] { store->CloseStore(); });
    return store;
}

// The holder spans -590 to -710, and the open window's lower edge is at -910 * 0.8 = -728. The
// text is its child, so the message moves in the holder's coordinates and starts from zero.
void BuildFeedback(pb::Scene& s, Transform* canvas) {
    // In the open window's bottom margin, under the grid: the message rises 100 from here.
    GameObject* holder = UiObject(s, "StoreFeedbackHolder", canvas, {0, -650}, {1000, 120});
    GameObject* text = UiObject(s, "StoreFeedback", holder->transform(), {0, 0}, {1000, 120});
    auto* feedback = text->AddComponent<StoreFeedback>();
    feedback->feedbackText = Label(text, "", 78, Color::Black());
}

void BuildNotice(pb::Scene& s, Transform* canvas, const StoreData& d, const Art& art) {
    GameObject* root = Fill(s, "PannelNotify", canvas);
    // 1200 right of centre with half a width of 540, so the bar's left edge starts at 660, out to
    // the right. The ring and the letters are children and travel with it.
    GameObject* bar = UiObject(s, "Bar", root->transform(), {1200, 516}, {1080, 250});  // child 0
    if (art.ribbon) {
        Picture(bar, art.ribbon, Color::White())->preserveAspect = false;
    } else {
        Panel(bar, kShop, 60, false);
    }
    GameObject* ringObj = UiObject(s, "Ring", bar->transform(), {-380, 6}, {200, 200});
    auto* ring = Picture(ringObj, art.ring ? art.ring : pb::Sprite::Ring(), Color::White());
    Picture(UiObject(s, "Star", ringObj->transform(), {0, 0}, {120, 120}),
            art.star ? art.star : pb::Sprite::Circle(), art.star ? Color::White() : kGold);

    auto* notify = root->AddComponent<PannelNotify>();
    notify->imgCircleLine = ring;
    // The letters side by side, centred right of the ring, each resting at anchored y -14.
    GameObject* letters = UiObject(s, "Letters", bar->transform(), {70, 20}, {700, 140});
    std::vector<std::pair<pb::Text*, float>> made;
    float width = 0;
    const float space = 34;
    // Letters are measured one by one and placed only at the end, as centring needs the total
    // width. One byte makes one letter, so the text must use single-byte characters.
    for (size_t i = 0; i < d.noticeText.size(); ++i) {
        char c = d.noticeText[i];
        if (c == ' ') {
            // A space only widens the line: it gets no object and no place in textList, so that
            // list can be shorter than the text.
            width += space;
            continue;
        }
        GameObject* o =
            UiObject(s, ("Letter" + std::to_string(i)).c_str(), letters->transform(), {0, -14}, {90, 130});
        pb::Text* t = Label(o, std::string(1, c), 96, Color::White());
        // Measured after Label has set the text, size and bold font, all of which affect the
        // width.
        float w = t->PreferredSize().x;
        made.push_back({t, width + w / 2});
        width += w + 4;
        notify->textList.push_back(Rect(o));
    }
    // For letters 60 and 40 wide the stored centres are 30 and 64 + 20 = 84 and the width is 108,
    // so they end at -24 and 30. Only x changes; y keeps its -14.
    for (auto& [t, x] : made) t->rectTransform()->anchoredPosition.x = x - width / 2;
}

void BuildTutorial(pb::Scene& s, InGamePannel* panel, const Art& art) {
    auto* tutorial = s.CreateObject("TutorialManager")->AddComponent<TutorialManager>();
    // The hints lie just in front of the page; the draw hand's path starts at the stage-0 brush.
    GameObject* hints = s.CreateObject("TutorialHints");
    hints->transform()->SetLocalPosition({-0.7f, -2.5f, 0.3f});
    auto hand = [&](const char* name, const pb::SpritePtr& sprite) {
        GameObject* o = s.CreateObject(name, hints->transform());
        // Both hands start at the same spot, which with the hints' offset is (-2.5, -1.81, 0.3) in
        // the scene. The sprite's pivot puts the fingertip there.
        o->transform()->SetLocalPosition({-1.8f, 0.69f, 0});
        auto* r = o->AddComponent<pb::SpriteRenderer>();
        r->sprite = sprite ? sprite : pb::Sprite::Circle();
        r->sortingOrder = 30;
        if (!sprite) o->transform()->SetLocalScale(glm::vec3(0.5f));
        o->SetActive(false);
        return o->transform();
    };
    tutorial->holdFinger = hand("HoldFinger", art.handHold);
    tutorial->drawFinger = hand("DrawFinger", art.handDraw);

    // The done button's highlight spins behind it: an earlier sibling draws first.
    pb::Button* done = panel->btnDone;
    auto* doneRect = static_cast<pb::RectTransform*>(done->transform());
    GameObject* effect =
        UiObject(s, "DoneHighlight", panel->transform(), doneRect->anchoredPosition, {640, 640});
    Picture(effect, art.glow ? art.glow : pb::Sprite::Disc(), Color::Hex(0xFFE27A, 0.95f));
    effect->SetActive(false);
    // The highlight was added last and would cover the button, so the button goes to the end of
    // the list and draws after it.
    done->transform()->SetAsLastSibling();
    auto* btnDone = done->gameObject()->AddComponent<BtnDone>();
    btnDone->effect = Rect(effect);
}

}  // namespace

void BuildStoreAndHints(pb::Scene& s, Transform* canvas, ReflectPrinter* book, InGamePannel* panel,
                        const GameData& data) {
    Art art = LoadArt(data);
    BuildTutorial(s, panel, art);
    Pallete* pallete = BuildPalette(s, panel, book, data.store, art);
    // From here on the order decides what covers what: the store window draws over the store
    // button and the banner, and the floating message over the window.
    pb::Button* storeButton = BuildStoreButton(s, canvas, art);
    BuildNotice(s, canvas, data.store, art);
    Store* store = BuildStoreWindow(s, canvas, data.store, art);
    BuildFeedback(s, canvas);
    store->storeBtn = storeButton;
    pallete->store = store;
    storeButton->AddListener([store] { store->OnClickStore(); });
    // The add button already in the row: wired as AddPallete wires every later one.
    auto* plus = pallete->contentTrans->Children().back()->gameObject()->GetComponent<BtnPlus>();
    // This button was spawned before the store existed, so it gets its store now, and SetStore
    // runs only after that.
    plus->store = store;
    plus->SetStore();
    if (TutorialManager* t = s.FindComponent<TutorialManager>(true)) t->btnPlus = plus;
    // The money stays in sight over the store's dimmed backdrop.
    if (Transform* wallet = canvas->Find("UserDollor")) wallet->SetAsLastSibling();
}
