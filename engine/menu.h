// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Menus of picture buttons: a full-screen Menu that tracks one finger over its MenuItemImage
// children and runs an item's callback when the finger is lifted on it. Depends on scene.h,
// sprite.h and events.h. No keyboard focus, no layout helpers, no labels.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "events.h"
#include "scene.h"
#include "sprite.h"
#include "texture.h"

namespace eng {

// A button of two pictures: normal, and pressed while a finger holds it. Anchored at its centre;
// its content size is the normal picture's. The pictures are child sprites laid at the bottom
// left corner, so a pressed picture of another size shares that corner.
class MenuItemImage : public Node {
public:
    using Callback = std::function<void(MenuItemImage&)>;

    // A button with the named pictures from the cache; an empty pressed name keeps the normal
    // picture on show while pressed.
    static std::shared_ptr<MenuItemImage> create(TextureCache& cache, std::string_view normal,
                                                 std::string_view pressed, Callback callback);
    // The same with pictures already loaded; a null pressed texture keeps the normal one on show.
    static std::shared_ptr<MenuItemImage> create(TexturePtr normal, TexturePtr pressed,
                                                 Callback callback);
    // Use create(); public for std::make_shared.
    MenuItemImage(TexturePtr normal, TexturePtr pressed, Callback callback);

    // Swaps the normal picture; the content size follows it.
    void setNormalPicture(TextureCache& cache, std::string_view picture);
    void setNormalTexture(TexturePtr texture);
    // Swaps the pressed picture (empty name or null texture: none).
    void setPressedPicture(TextureCache& cache, std::string_view picture);
    void setPressedTexture(TexturePtr texture);
    // Runs when the item is tapped: pressed and released on it.
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // A disabled item is not hit and runs no callback.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Shows the pressed (true) or normal picture; the menu calls this as the finger moves.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Runs the callback if the item is enabled; the callback may remove or release the item.
    void activate();

    // The child sprites showing the pictures (the item owns them).
    Sprite& normalSprite() const { return *normal_; }
    Sprite& pressedSprite() const { return *pressed_; }

private:
    void showPictures();

    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

using MenuItemImagePtr = std::shared_ptr<MenuItemImage>;

// A full-screen layer holding MenuItemImage children (added with addChild, positioned in the
// menu's space, which is design space unless the menu is moved). While on stage it listens to
// touches with scene-graph priority; it claims and swallows a touch that begins on an enabled,
// reachable item (Node::reachable: shown, not shrunk away) while the menu is enabled.
class Menu : public Layer {
public:
    static std::shared_ptr<Menu> create();
    // Use create(); public for std::make_shared.
    Menu() = default;

    // A disabled menu claims no touch and runs no callback.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item the finger holds now, or nullptr.
    MenuItemImage* selectedItem() const { return selected_.lock().get(); }

    // The menu's one-touch listener, made on first use. The menu registers it with its engine's
    // dispatcher on entering the stage and removes it on leaving; it holds the menu weakly.
    const std::shared_ptr<TouchListener>& touchListener();

    // Registers the touch listener with engine()->events() (no engine: nothing to register with).
    void onEnter() override;
    // Removes the touch listener and drops a press in progress (no callback runs).
    void onExit() override;

private:
    bool touchBegan(const Touch& touch);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void touchCancelled();
    // The topmost enabled, visible item whose bounding box holds the point (design space).
    MenuItemImagePtr itemAt(Vec2 world) const;
    void select(MenuItemImagePtr item);

    std::shared_ptr<TouchListener> listener_;
    std::weak_ptr<MenuItemImage> selected_;
    bool tracking_ = false;
    int trackedId_ = 0;
    bool enabled_ = true;
};

using MenuPtr = std::shared_ptr<Menu>;

}  // namespace eng
