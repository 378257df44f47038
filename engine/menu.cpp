// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "menu.h"

#include <utility>

#include "engine.h"

namespace eng {

// --- MenuItemImage

std::shared_ptr<MenuItemImage> MenuItemImage::create(TextureCache& cache, std::string_view normal,
                                                     std::string_view pressed, Callback callback) {
    // An empty pressed name is not looked up; it becomes a null texture, which showPictures()
    // takes as no pressed picture.
    return create(cache.get(normal), pressed.empty() ? nullptr : cache.get(pressed),
                  std::move(callback));
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(TexturePtr normal, TexturePtr pressed,
                                                     Callback callback) {
    return std::make_shared<MenuItemImage>(std::move(normal), std::move(pressed),
                                           std::move(callback));
}

MenuItemImage::MenuItemImage(TexturePtr normal, TexturePtr pressed, Callback callback)
    : callback_(std::move(callback)) {
    setAnchorPoint({0.5f, 0.5f});
    // The child list owns each sprite and the item keeps only a plain pointer, so neither sprite
    // may be removed from the item while it lives.
    auto picture = [this](TexturePtr texture) {
        auto sprite = Sprite::create(std::move(texture));
        sprite->setAnchorPoint({0, 0});
        Sprite* raw = sprite.get();
        addChild(std::move(sprite));
        return raw;
    };
    normal_ = picture(std::move(normal));
    pressed_ = picture(std::move(pressed));
    setContentSize(normal_->contentSize());
    showPictures();
}

void MenuItemImage::setNormalPicture(TextureCache& cache, std::string_view picture) {
    setNormalTexture(cache.get(picture));
}

void MenuItemImage::setNormalTexture(TexturePtr texture) {
    normal_->setTexture(std::move(texture));
    // The bounding box that Menu::itemAt() tests comes from this size, so the touch area follows
    // the normal picture even while the pressed one shows.
    setContentSize(normal_->contentSize());
    showPictures();
}

void MenuItemImage::setPressedPicture(TextureCache& cache, std::string_view picture) {
    setPressedTexture(picture.empty() ? nullptr : cache.get(picture));
}

void MenuItemImage::setPressedTexture(TexturePtr texture) {
    pressed_->setTexture(std::move(texture));
    showPictures();
}

void MenuItemImage::setSelected(bool selected) {
    selected_ = selected;
    showPictures();
}

void MenuItemImage::showPictures() {
    // Exactly one picture is visible at a time. A selected item without a pressed texture still
    // shows the normal one, so it never goes blank.
    const bool pressedShown = selected_ && pressed_->texture();
    normal_->setVisible(!pressedShown);
    pressed_->setVisible(pressedShown);
}

void MenuItemImage::activate() {
    if (!enabled_ || !callback_) return;
    auto keep = shared_from_this();  // the callback may remove this item from its menu
    auto callback = callback_;       // ... or replace the callback while it runs
    callback(*this);
}

// --- Menu

std::shared_ptr<Menu> Menu::create() {
    return std::make_shared<Menu>();
}

const std::shared_ptr<TouchListener>& Menu::touchListener() {
    if (listener_) return listener_;
    // The menu owns the listener, so a strong pointer in the callbacks would form a cycle and keep
    // both alive. shared_from_this() also needs a menu already held by a shared_ptr, which rules
    // out calling this from a constructor.
    std::weak_ptr<Menu> weak = std::static_pointer_cast<Menu>(shared_from_this());
    listener_ = std::make_shared<TouchListener>();
    listener_->swallow = true;
    listener_->onBegan = [weak](const Touch& t) {
        auto menu = weak.lock();
        return menu && menu->touchBegan(t);
    };
    listener_->onMoved = [weak](const Touch& t) {
        if (auto menu = weak.lock()) menu->touchMoved(t);
    };
    listener_->onEnded = [weak](const Touch& t) {
        if (auto menu = weak.lock()) menu->touchEnded(t);
    };
    listener_->onCancelled = [weak](const Touch&) {
        if (auto menu = weak.lock()) menu->touchCancelled();
    };
    return listener_;
}

void Menu::onEnter() {
    Layer::onEnter();
    if (Engine* e = engine()) e->events().addWithSceneGraphPriority(touchListener(), *this);
}

void Menu::onExit() {
    // This comes before the base call because Node::onExit() clears the engine pointer. Testing
    // listener_ directly avoids making a listener just to remove it.
    if (Engine* e = engine(); e && listener_) e->events().remove(listener_.get());
    touchCancelled();
    Layer::onExit();
}

MenuItemImagePtr Menu::itemAt(Vec2 world) const {
    // Bounding boxes of the items are in the menu's space, so the world point is converted once
    // for all of them.
    const Vec2 p = convertToNodeSpace(world);
    const auto& kids = children();
    // Children are kept in draw order, so walking backwards meets the topmost first. Disabled or
    // unreachable items are passed over, and an enabled one beneath them can still be hit.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto item = std::dynamic_pointer_cast<MenuItemImage>(*it);
        if (item && item->isEnabled() && item->reachable() && item->boundingBox().contains(p))
            return item;
    }
    return nullptr;
}

// The old item is released before the new one is pressed, so at most one shows as pressed.
// selected_ is weak: an item destroyed meanwhile reads as no selection.
void Menu::select(MenuItemImagePtr item) {
    auto current = selected_.lock();
    if (current == item) return;
    if (current) current->setSelected(false);
    selected_ = item;
    if (item) item->setSelected(true);
}

bool Menu::touchBegan(const Touch& touch) {
    // One finger at a time: while a press is tracked, a second touch is refused and cannot move
    // the selection.
    if (tracking_ || !enabled_ || !reachable()) return false;
    auto item = itemAt(touch.location);
    if (!item) return false;
    tracking_ = true;
    trackedId_ = touch.id;
    select(std::move(item));
    return true;
}

void Menu::touchMoved(const Touch& touch) {
    // Sliding off every item clears the selection but leaves tracking_ set, so the same finger can
    // slide back on and press again.
    if (!tracking_ || touch.id != trackedId_) return;
    // The finger carries the selection: off every item clears it, onto an item selects that one.
    select(itemAt(touch.location));
}

void Menu::touchEnded(const Touch& touch) {
    if (!tracking_ || touch.id != trackedId_) return;
    select(itemAt(touch.location));  // where the finger was lifted decides
    auto item = selected_.lock();
    // The press is fully reset before activate(), because the callback may disable the menu, take
    // it off stage or change its items. The local pointer keeps the item alive until then.
    select(nullptr);
    tracking_ = false;
    if (item && enabled_) item->activate();
}

// Also runs from onExit() with no press in progress, where select(nullptr) finds nothing to
// change.
void Menu::touchCancelled() {
    select(nullptr);
    tracking_ = false;
}

}  // namespace eng
