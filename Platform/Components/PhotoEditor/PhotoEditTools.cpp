/*
 * Keeps the editor's tools in one list, built on first use and kept for the rest of the program,
 * and looks them up by key. The order in which the tools are built is the order keys() reports.
 * find returns a pointer into that list, so the pointer stays valid as long as the list exists.
 */
#include "PhotoEditTools.h"

#include "BlemishTool.h"
#include "ColorTool.h"
#include "CropTool.h"
#include "DrawTool.h"
#include "EnhanceTool.h"
#include "FocusTool.h"
#include "LightingTool.h"
#include "MemeTool.h"
#include "OrientationTool.h"
#include "RedeyeTool.h"
#include "SharpnessTool.h"
#include "SplashTool.h"
#include "StickersTool.h"
#include "TextTool.h"
#include "WhitenTool.h"

#include <memory>
#include <vector>

namespace platform {

namespace {

const std::vector<std::unique_ptr<const PhotoEditTool>> &tools() {
    // C++ initialises a function-local static exactly once, even when the first calls come from
    // several threads at the same time.
    static const auto list = [] {
        std::vector<std::unique_ptr<const PhotoEditTool>> made;
        made.push_back(std::make_unique<EnhanceTool>());
        made.push_back(std::make_unique<FocusTool>());
        made.push_back(std::make_unique<OrientationTool>());
        made.push_back(std::make_unique<CropTool>());
        made.push_back(std::make_unique<ColorTool>());
        made.push_back(std::make_unique<LightingTool>());
        made.push_back(std::make_unique<SharpnessTool>());
        made.push_back(std::make_unique<SplashTool>());
        made.push_back(std::make_unique<RedeyeTool>());
        made.push_back(std::make_unique<WhitenTool>());
        made.push_back(std::make_unique<BlemishTool>());
        made.push_back(std::make_unique<StickersTool>());
        made.push_back(std::make_unique<TextTool>());
        made.push_back(std::make_unique<DrawTool>());
        made.push_back(std::make_unique<MemeTool>());
        return made;
    }();
    return list;
}

} // namespace

QStringList PhotoEditTools::keys() {
    QStringList keys;
    for (const auto &tool : tools())
        keys.append(tool->key());
    return keys;
}

// A linear search in which the first tool with the key wins. An unknown key gives nullptr, which
// render reports as an edit naming a missing tool.
const PhotoEditTool *PhotoEditTools::find(const QString &key) {
    for (const auto &tool : tools()) {
        if (tool->key() == key)
            return tool.get();
    }
    return nullptr;
}

} // namespace platform
