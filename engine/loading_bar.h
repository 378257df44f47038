// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// A bar that shows the left part of its picture, by percent (a loading or time bar). Depends on
// sprite.h. It fills left to right only and does not animate by itself (set the percent).
#pragma once

#include <memory>
#include <string_view>

#include "sprite.h"

namespace eng {

class LoadingBar : public Sprite {
public:
    // A full bar (100 %) showing the named picture.
    static std::shared_ptr<LoadingBar> create(TextureCache& cache, std::string_view picture);
    // A full bar showing this texture.
    static std::shared_ptr<LoadingBar> create(TexturePtr texture);

    using Sprite::Sprite;

    // Shown part, 0-100 (values outside are clamped).
    float percent() const { return percent_; }
    void setPercent(float percent);

    // Draws the left percent of the picture, cut (not squeezed) at the content's width.
    void draw(Renderer& renderer, const DrawItem& item) override;

private:
    float percent_ = 100;
};

}  // namespace eng
