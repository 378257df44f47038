// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "sprite.h"

#include "renderer.h"

namespace eng {

std::shared_ptr<Sprite> Sprite::create(TextureCache& cache, std::string_view picture) {
    return std::make_shared<Sprite>(cache.get(picture));
}

std::shared_ptr<Sprite> Sprite::create(TexturePtr texture) {
    return std::make_shared<Sprite>(std::move(texture));
}

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite::Sprite(TexturePtr texture) : Sprite() {
    setTexture(std::move(texture));
}

void Sprite::setTexture(TexturePtr texture) {
    texture_ = std::move(texture);
    setContentSize(texture_ ? texture_->designSize() : Size{});
}

void Sprite::setPicture(TextureCache& cache, std::string_view picture) {
    setTexture(cache.get(picture));
}

void Sprite::draw(Renderer& renderer, const DrawItem& item) {
    if (!texture_) return;
    renderer.drawQuad(texture_, Rect{{0, 0}, {1, 1}}, contentSize(), item.world, item.color, flipX_,
                      flipY_);
}

void Sprite::drawPart(Renderer& renderer, const Affine& world, Color4B color, Size content,
                      Rect part) const {
    if (!texture_ || content.width <= 0 || content.height <= 0) return;
    if (part.size.width <= 0 || part.size.height <= 0) return;
    // The part in the picture's normalised space; a flip mirrors which piece of the picture
    // lands on that part, and the quad then mirrors it back into place.
    float u0 = part.minX() / content.width, u1 = part.maxX() / content.width;
    float v0 = part.minY() / content.height, v1 = part.maxY() / content.height;
    if (flipX_) {
        const float left = u0;
        u0 = 1 - u1;
        u1 = 1 - left;
    }
    if (flipY_) {
        const float bottom = v0;
        v0 = 1 - v1;
        v1 = 1 - bottom;
    }
    renderer.drawQuad(texture_, Rect{{u0, v0}, {u1 - u0, v1 - v0}}, part.size,
                      world * Affine::translation(part.origin.x, part.origin.y), color, flipX_,
                      flipY_);
}

}  // namespace eng
