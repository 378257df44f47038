// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// A node that draws one picture at its content size (the picture's design size). Depends on
// node.h, texture.h and the renderer. It does not animate frames or load sprite sheets; a missing
// picture shows the texture cache's checker placeholder.
#pragma once

#include <memory>
#include <string_view>

#include "geometry.h"
#include "node.h"
#include "texture.h"

namespace eng {

class Sprite : public Node {
public:
    // A sprite showing the named picture (the placeholder if it is missing).
    static std::shared_ptr<Sprite> create(TextureCache& cache, std::string_view picture);
    // A sprite showing this texture; nullptr gives an empty sprite that draws nothing.
    static std::shared_ptr<Sprite> create(TexturePtr texture);

    // Anchored at its centre.
    Sprite();
    explicit Sprite(TexturePtr texture);

    // Swaps the picture; the content size follows it (zero without a texture). Shares ownership.
    void setTexture(TexturePtr texture);
    // Swaps to the named picture from the cache.
    void setPicture(TextureCache& cache, std::string_view picture);
    const TexturePtr& texture() const { return texture_; }

    // Mirrors the picture inside the content rectangle (the transform is unchanged).
    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    // Draws the whole picture stretched over the content rectangle.
    void draw(Renderer& renderer, const DrawItem& item) override;
    // Draws the piece of this sprite's picture, as the sprite shows it (flips applied), that
    // covers `part` when the whole picture covers (0, 0)-(content); node space, design units.
    // Used by widgets that show a cut of a sprite (bars, timers).
    void drawPart(Renderer& renderer, const Affine& world, Color4B color, Size content,
                  Rect part) const;

private:
    TexturePtr texture_;
    bool flipX_ = false;
    bool flipY_ = false;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
