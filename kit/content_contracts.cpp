// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "content_contracts.h"

namespace bm {

// The hand-made scene files. The generated ones (the cast and its copies, the classroom and its
// globe) declare theirs in content/names/, written by their generators from the same tables
// that lay the files out.
std::vector<SceneContract> sceneContracts() {
    std::vector<SceneContract> all = generatedContracts();
    std::vector<SceneContract> made = {
        {"loadingSc", {"Bar"}, {}},
        // The main menu: its buttons, the embedded teacher and clouds, and the title's motions.
        {"MainScene", {"Play", "MoreApps", "Teacher", "Cloud"}, {"Ani", "Breathing", "Play"}},
        {"Cloud", {}, {"CloudMove"}},
        // The more-apps panel: the privacy note and the promotion slots it keeps hidden.
        // The link is nudged into place and shown or hidden with the privacy button.
        {"mainAdPort",
         {"ad", "newImg", "privacyBtn", "modal/cross", "modal/link", "modal/btnOk"},
         {"policyInComing", "policyOutGoing"},
         {{"privacyBtn", "visible"}, {"modal/link", "visible"}, {"modal/link", "position"}}},
        // The exit dialog: the buttons are tested in the space of "text".
        {"exitMenu", {"text", "text/Sprite_1", "text/yes", "text/no"}, {"exitIn", "exitOut"}},
        // The big banner: the close button (placed by the code) and the card the popup swaps
        // for a downloaded one.
        {"promotion/BigBannerPotrate",
         {"cross", {"white", NodeKind::Sprite}},
         {"ShowAdd", "Empty"},
         {{"cross", "position"}, {"white", "picture"}}},
        // The level selection: the six level buttons (a picked one is scaled by the code) and
        // the map's two motions.
        {"SelectionScene",
         {"ClassRoom", "Departure", "FarmHouse", "TextZoo", "Camping", "DressUp"},
         {"homeblink", "Duck"},
         {{"ClassRoom", "scale"},
          {"Departure", "scale"},
          {"FarmHouse", "scale"},
          {"TextZoo", "scale"},
          {"Camping", "scale"},
          {"DressUp", "scale"}}},
    };
    all.insert(all.end(), made.begin(), made.end());
    return all;
}

}  // namespace bm
