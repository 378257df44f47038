// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The more-apps panel over the main menu: the scene file "mainAdPort" with its privacy-note
// button and modal (and two promotion slots kept hidden), and the exit dialog of the scene file
// "exitMenu" that the back key opens. Depends on the screen family, the engine's scene files,
// timelines, events and platform. It never claims a touch: it closes the scene-touch gate while
// its modal moves or its dialog is up, and the menu behind respects the gate and "isAdShowing".
#pragma once

#include <memory>

#include "geometry.h"
#include "screen.h"

namespace eng {
class KeyListener;
class Menu;
class Timeline;
class TouchListener;
struct Touch;
}  // namespace eng

namespace bm {

class mainAd final : public loadAd {
public:
    // The panel for `owner` (the main menu layer) with an optional menu it disables while busy
    // (both held weakly); nothing if the creation step fails. The caller adds it to its layer.
    static std::shared_ptr<mainAd> createmainAd(Game& game, eng::Menu* menu, eng::Node& owner);

    explicit mainAd(Game& game) : loadAd(game) {}
    // Unregisters the back-key listener.
    ~mainAd() override;
    // Creation step: the touch listener, "mainAdPort" stopped at frame 0 with its slots hidden,
    // the 4 s busy start, then the exit dialog (loadDefault2).
    bool init(eng::Menu* menu, eng::Node& owner);
    // Builds the exit dialog from "exitMenu" (stopped at frame 0), registers the back key at
    // fixed priority 3, opens the gate and clears busy and first-time.
    void loadDefault2();

    // The back key (heard only while the panel is on stage): the first time the privacy button
    // is hidden it closes the privacy note; otherwise it opens or closes the dialog.
    void onBackKey();

    bool isModalOpen() const { return modalOpen_; }
    bool isDialogOpen() const { return dialogOpen_; }
    // Open and done coming in: only then do "yes" and "no" answer.
    bool isDialogShown() const;
    // Touches are ignored while set: during creation only.
    bool isBusy() const { return busy_; }
    // Set at creation, cleared once the exit dialog is built.
    bool isFirstTime() const { return firstTime_; }
    // "isOnMain" as read at creation.
    bool onMain() const { return onMain_; }
    // For tests: nodes of the two scene files (the panel's tree owns them), or nullptr.
    eng::Node* panelRoot() const { return panelRoot_; }
    eng::Timeline* panelTimeline() const { return panelTimeline_; }
    eng::Node* privacyButton() const { return privacyBtn_; }
    eng::Node* dialogRoot() const { return dialogRoot_; }
    eng::Timeline* dialogTimeline() const { return dialogTimeline_; }
    eng::Node* yesButton() const { return yes_; }
    eng::Node* noButton() const { return no_; }

    // Seconds the gate stays closed while the modal or the dialog moves away.
    static constexpr double kSettle = 0.5;
    // Seconds after creation at which the panel lets go (the gate opens unless the dialog is up).
    static constexpr double kStartGate = 4.0;

private:
    bool onTouchBegan(const eng::Touch& touch);
    void openModal();
    void closeModal();
    void openDialog();
    // Both ways of closing the dialog: the back key, and "no" (which always hides the banner).
    void closeDialog(bool alwaysHideBanner);
    // The dialog's buttons, tested in the space of "text" while the dialog is shown.
    void testDialogButtons(eng::Vec2 world);
    void applyPrivacyButtonRule();
    // After kSettle seconds: the gate opens (and "isAdShowing" clears, if asked) and the menu is
    // enabled.
    void reopenGateLater(bool clearAdShowing);
    void setMenuEnabled(bool enabled);
    bool hits(const eng::Node* node, eng::Vec2 world) const;

    std::weak_ptr<eng::Node> owner_;
    std::weak_ptr<eng::Menu> menu_;
    std::shared_ptr<eng::TouchListener> touchListener_;
    std::shared_ptr<eng::KeyListener> keyListener_;

    eng::Node* panelRoot_ = nullptr;
    eng::Timeline* panelTimeline_ = nullptr;
    eng::Node* ad_ = nullptr;
    eng::Node* newImg_ = nullptr;
    eng::Node* privacyBtn_ = nullptr;
    eng::Node* cross_ = nullptr;
    eng::Node* link_ = nullptr;
    eng::Node* btnOk_ = nullptr;

    eng::Node* dialogRoot_ = nullptr;
    eng::Timeline* dialogTimeline_ = nullptr;
    eng::Node* text_ = nullptr;
    eng::Node* yes_ = nullptr;
    eng::Node* no_ = nullptr;

    bool busy_ = false;
    bool modalOpen_ = false;
    bool modalClosedByKey_ = false;
    bool firstTime_ = false;
    bool dialogOpen_ = false;
    bool loadingSnapshot_ = false;             // "isOnLoading" when the dialog last closed
    bool clearAdShowingOnReopen_ = false;      // a pending reopen also clears "isAdShowing"
    static constexpr int kReopenTag = 0x6f70;  // the pending reopen of the gate
    bool onMain_ = false;
    // The privacy button's rule: shown again only if flagA_ or !flagB_ (as made: never).
    bool flagA_ = false;
    bool flagB_ = true;
};

}  // namespace bm
