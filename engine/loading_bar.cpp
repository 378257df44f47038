// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "loading_bar.h"

#include <algorithm>

namespace eng {

std::shared_ptr<LoadingBar> LoadingBar::create(TextureCache& cache, std::string_view picture) {
    return std::make_shared<LoadingBar>(cache.get(picture));
}

std::shared_ptr<LoadingBar> LoadingBar::create(TexturePtr texture) {
    return std::make_shared<LoadingBar>(std::move(texture));
}

// The test is false for NaN and for negatives, so neither reaches std::min; -5 becomes 0 and 130
// becomes 100.
void LoadingBar::setPercent(float percent) {
    percent_ = percent >= 0 ? std::min(percent, 100.0f) : 0.0f;  // NaN counts as empty
}

void LoadingBar::draw(Renderer& renderer, const DrawItem& item) {
    const Size size = contentSize();
    // The cut is in content units: a bar 200 wide at 25 percent draws a part 50 wide at full
    // height.
    drawPart(renderer, item.world, item.color, size,
             Rect{{0, 0}, {size.width * percent_ / 100, size.height}});
}

}  // namespace eng
