/*
 * Turns the designer's TOML text into a GameData, keeping a default wherever a value is missing or
 * refused. FindAssetsDir picks the folder, Load reads game.toml from it and Parse fills the result
 * section by section. The Read helpers share one pattern: an absent key silently gives the
 * fallback, while a bad value is logged under its key before the fallback is used. Only a syntax
 * error in the main file ends parsing early; a bad entry or an unreadable catalogue costs just
 * that part.
 */
#include "scene/GameData.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <toml++/toml.h>

#include "platform/engine/Log.h"

namespace {

// Every number of the designer data is read through these: a value of the wrong kind or outside its
// range is refused with one line naming its key, and the default stays. (The TOML library's own
// conversions would wrap 4294967808.0 to 512, or convert 1e300 to an integer with undefined result.)
using View = toml::node_view<const toml::node>;

// Floats go through to_chars, since a stream's default six digits would show 4294967808.0 as
// 4.29497e+09 and hide what was wrong. Other kinds are printed by the TOML library and then
// limited by Printable.
std::string Shown(const View& node) {
    if (const auto* f = node.as_floating_point()) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f->get());  // shortest exact form
        return ec == std::errc() ? std::string(buf, end) : "?";
    }
    std::ostringstream out;
    out << node;
    return pb::Log::Printable(out.str(), 60);
}

template <class T>
void Refuse(const std::string& key, const View& node, const std::string& wanted, T fallback) {
    std::ostringstream why;
    why << "game data: " << key << " = " << Shown(node) << " is not " << wanted << "; using " << fallback;
    pb::Log::Error(why.str());
}

// Accepts 512 and 512.0 but refuses 512.5, text, and 4294967808.0 when the range ends at 4096. The
// bounds are 64-bit but the result is an int, so callers must pass limits that fit an int, as the
// ones here do. The fallback itself isn't checked against the range.
int ReadInt(const View& node, const std::string& key, int fallback, int64_t min, int64_t max) {
    if (!node) return fallback;
    std::optional<int64_t> v;
    if (const auto* i = node.as_integer()) {
        v = i->get();
    } else if (const auto* f = node.as_floating_point()) {
        // A float only when it is a whole number in range: checked before it is converted.
        double d = f->get();
        if (std::isfinite(d) && d == std::trunc(d) && d >= double(min) && d <= double(max)) v = int64_t(d);
    }
    if (!v || *v < min || *v > max) {
        Refuse(key, node, "a whole number from " + std::to_string(min) + " to " + std::to_string(max),
               fallback);
        return fallback;
    }
    return int(*v);
}

// Whole numbers count too, so x = 5 works like x = 5.0.
float ReadFloat(const View& node, const std::string& key, float fallback, double min, double max) {
    if (!node) return fallback;
    std::optional<double> v;
    if (const auto* f = node.as_floating_point()) v = f->get();
    if (const auto* i = node.as_integer()) v = double(i->get());
    // TOML allows nan and inf. A NaN compares false with both bounds and would pass the range
    // test, so isfinite has to be asked as well.
    if (!v || !std::isfinite(*v) || *v < min || *v > max) {
        std::ostringstream range;
        range << "a number from " << min << " to " << max;
        Refuse(key, node, range.str(), fallback);
        return fallback;
    }
    return float(*v);
}

pb::Color ReadColor(const View& node, const std::string& key, pb::Color fallback) {
    if (!node) return fallback;
    const toml::array* a = node.as_array();
    if (!a || a->size() < 3 || a->size() > 4) {
        pb::Log::Error("game data: " + key + " = " + Shown(node) +
                       " is not a color of 3 or 4 channels; using the default");
        return fallback;
    }
    // Starts from the fallback, so a color of three channels keeps the fallback's alpha. A bad
    // channel is refused alone: [0.2, 5, 0.4] logs key[1] and keeps only the default green.
    float c[4] = {fallback.r, fallback.g, fallback.b, fallback.a};
    for (size_t i = 0; i < a->size(); ++i)
        c[i] = ReadFloat(View(a->get(i)), key + "[" + std::to_string(i) + "]", c[i], 0, 1);
    return {c[0], c[1], c[2], c[3]};
}

std::vector<StageEntry> ReadStages(const toml::array* list) {
    std::vector<StageEntry> stages;
    if (!list) return stages;
    for (const toml::node& n : *list) {
        const toml::table* t = n.as_table();
        if (!t) continue;
        // A missing or non-text page reads as empty, and the entry is dropped without a message.
        // The title may stay empty.
        StageEntry e{(*t)["page"].value_or(std::string()), (*t)["title"].value_or(std::string())};
        if (!e.page.empty()) stages.push_back(std::move(e));
    }
    return stages;
}

CelebrationData ReadCelebration(const toml::table* t) {
    CelebrationData c;
    if (!t) return c;
    const toml::table& d = *t;
    c.benchY = ReadFloat(d["bench_y"], "celebration.bench_y", c.benchY, -100, 100);
    c.benchZ = ReadFloat(d["bench_z"], "celebration.bench_z", c.benchZ, -100, 100);
    c.greatColor = ReadColor(d["great_color"], "celebration.great_color", c.greatColor);
    c.badColor = ReadColor(d["bad_color"], "celebration.bad_color", c.badColor);
    c.benchColor = ReadColor(d["bench_color"], "celebration.bench_color", c.benchColor);
    if (const toml::array* members = d["member"].as_array())
        for (size_t i = 0; i < members->size(); ++i) {
            // The index in the key counts places in the file, including entries skipped here, so a
            // message about member[2] points to the third one written.
            const toml::table* m = members->get(i)->as_table();
            if (!m) continue;
            std::string at = "celebration.member[" + std::to_string(i) + "].";
            AudienceMember a;
            a.x = ReadFloat((*m)["x"], at + "x", a.x, -100, 100);
            a.rotY = ReadFloat((*m)["rot_y"], at + "rot_y", a.rotY, -360, 360);
            a.shirt = ReadColor((*m)["shirt"], at + "shirt", a.shirt);
            a.skin = ReadColor((*m)["skin"], at + "skin", a.skin);
            a.hair = ReadColor((*m)["hair"], at + "hair", a.hair);
            c.audience.push_back(a);
        }
    return c;
}

void ReadStoreData(const toml::table& root, StoreData& out) {
    if (const toml::array* colors = root["palette"]["colors"].as_array())
        for (size_t i = 0; i < colors->size(); ++i)
            out.paletteColors.push_back(
                ReadColor(View(colors->get(i)), "palette.colors[" + std::to_string(i) + "]", pb::Color::White()));
    // The list must not stay empty: the upper limit of start_index below is its size minus 1. The
    // error appears only when the key exists but yields nothing; a file without a palette gets
    // black quietly.
    if (out.paletteColors.empty()) {
        if (root["palette"]["colors"]) pb::Log::Error("game data: palette.colors holds no color; using black");
        out.paletteColors.push_back(pb::Color::Black());
    }
    out.startColorId = ReadInt(root["palette"]["start_index"], "palette.start_index", 0, 0,
                               int64_t(out.paletteColors.size()) - 1);
    if (const toml::array* items = root["store"]["items"].as_array()) {
        for (size_t i = 0; i < items->size(); ++i) {
            std::string key = "store.items[" + std::to_string(i) + "]";
            const toml::table* t = items->get(i)->as_table();
            // An item without one of its two keys is left out, while an item whose key holds a bad
            // value stays, with white or a price of 100 in its place.
            if (!t || !(*t)["color"] || !(*t)["price"]) {
                pb::Log::Error("game data: " + key + " needs a color and a price; left out");
                continue;
            }
            View item(items->get(i));
            out.items.push_back({ReadColor(item["color"], key + ".color", pb::Color::White()),
                                 ReadInt(item["price"], key + ".price", 100, 0, 1000000000)});
        }
    }
    if (auto text = root["notice"]["text"].value<std::string>()) out.noticeText = *text;
}

std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    // Tells a file that can't be opened from an empty one; the returned text is empty for both.
    ok = bool(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

GameData GameData::Parse(const std::string& text, const std::string& assetsDir) {
    GameData data;
    data.assetsDir = assetsDir;
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        pb::Log::Error("game data: " + std::string(e.description()) + "; using defaults");
        // assetsDir was set before parsing, so AssetPath has its folder even with defaults.
        return data;
    }

    data.stages = ReadStages(root["stage"].as_array());
    if (auto catalogue = root["catalogue"].value<std::string>()) {
        bool ok = false;
        std::string catText = ReadFile(data.AssetPath(*catalogue), ok);
        try {
            // Thrown to share the handler below with syntax errors. Without it, the empty text of
            // a missing file would parse as a valid empty table and nothing would be logged. When
            // either fails, the stages from the main file remain.
            if (!ok) throw std::runtime_error("missing");
            toml::table cat = toml::parse(catText);
            for (auto& e : ReadStages(cat["stage"].as_array())) data.stages.push_back(std::move(e));
        } catch (const std::exception&) {
            pb::Log::Error("game data: cannot read catalogue " + *catalogue);
        }
    }

    if (const toml::array* brushes = root["brush"].as_array()) {
        // Only the first two entries are used. One that isn't a table is passed over, and the
        // brush at that index keeps its defaults.
        for (size_t i = 0; i < 2 && i < brushes->size(); ++i) {
            const toml::table* t = brushes->get(i)->as_table();
            if (!t) continue;
            BrushTemplateData& b = data.brushes[i];
            std::string at = "brush[" + std::to_string(i) + "].";
            b.paintRadius = ReadFloat((*t)["paint_radius"], at + "paint_radius", b.paintRadius, 0.001, 10);
            b.effectRadius =
                ReadFloat((*t)["effect_radius"], at + "effect_radius", b.effectRadius, 0.001, 10);
            b.hardness = ReadFloat((*t)["hardness"], at + "hardness", b.hardness, 0, 1);
            b.handleColor = ReadColor((*t)["handle_color"], at + "handle_color", b.handleColor);
        }
    }
    if (const toml::table* sounds = root["sounds"].as_table())
        for (auto&& [name, file] : *sounds)
            if (auto f = file.value<std::string>()) data.sounds[std::string(name.str())] = *f;

    // A const reference gives views of const nodes, the type the Read helpers take.
    const toml::table& doc = root;
    data.celebration = ReadCelebration(doc["celebration"].as_table());
    data.startColor = ReadColor(doc["start_color"], "start_color", data.startColor);
    data.pageWidth = ReadInt(doc["page"]["width"], "page.width", data.pageWidth, 16, 4096);
    data.pageHeight = ReadInt(doc["page"]["height"], "page.height", data.pageHeight, 16, 4096);
    data.defaultControlVar = ReadInt(doc["remote"]["default_control_var"], "remote.default_control_var",
                                     data.defaultControlVar, INT32_MIN, INT32_MAX);
    data.defalutBrushPos =
        ReadFloat(doc["remote"]["default_brush_pos"], "remote.default_brush_pos", data.defalutBrushPos, -10, 10);
    if (const toml::table* promo = doc["promo"].as_table()) {
        data.promoStartIndex =
            ReadInt(doc["promo"]["start_index"], "promo.start_index", data.promoStartIndex, INT32_MIN, INT32_MAX);
        if (const toml::array* entries = (*promo)["entry"].as_array()) {
            for (const toml::node& n : *entries) {
                const toml::table* t = n.as_table();
                if (!t) continue;
                PromoEntry e{(*t)["clip"].value_or(std::string()), (*t)["still"].value_or(std::string()),
                             (*t)["url"].value_or(std::string())};
                if (e.clip.empty() || e.url.rfind("https://", 0) != 0) {
                    pb::Log::Error("game data: promo.entry needs a clip and an https:// url; skipped");
                    continue;
                }
                data.promos.push_back(std::move(e));
            }
        }
    }
    ReadStoreData(root, data.store);
    return data;
}

GameData GameData::Load(const std::string& assetsDir) {
    bool ok = false;
    std::string text = ReadFile(assetsDir + "/game.toml", ok);
    // Handled apart from Parse, because empty text would parse without an error and leave the
    // missing file unreported.
    if (!ok) {
        pb::Log::Error("game data: cannot read " + assetsDir + "/game.toml; using defaults");
        GameData data;
        data.assetsDir = assetsDir;
        return data;
    }
    return Parse(text, assetsDir);
}

std::string GameData::FindAssetsDir() {
    namespace fs = std::filesystem;
    // The variable counts only if its folder holds game.toml; otherwise the search goes on. The
    // null test comes first because a path can't be built from a null pointer.
    if (const char* env = std::getenv("PRINTBOOK_ASSETS"); env && fs::exists(fs::path(env) / "game.toml"))
        return env;
    // Relative to the working directory, so the result is valid only while that directory stays
    // the same.
    if (fs::exists("assets/game.toml")) return "assets";
    // The last resort is returned without a test; if game.toml isn't there, Load reports it and
    // uses defaults.
    return std::string(PB_SOURCE_DIR) + "/assets";
}
