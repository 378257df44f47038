#include "content_contracts.h"

namespace bm {

namespace {

// Bones every copy of a girl's kit carries: the dress-up swaps pictures on these parts, the
// camping hands her the stick, the spa rubs her face and hair layers.
std::vector<std::string_view> girlBones(bool first) {
    std::vector<std::string_view> bones = {
        "CentrBone/FaceBone/HairsBone/cap",
        "CentrBone/BodyBone/StripBone/BagBone/Bag",
        "CentrBone/BodyBone/StickBone",
        "CentrBone/FaceBone/EyeBrosBone/eyeBro",
        "CentrBone/FaceBone/EyeBrosBone/eyeBro_1",
    };
    const std::vector<std::string_view> own =
        first ? std::vector<std::string_view>{
                    "CentrBone/BodyBone/ShirtBone/shirt",
                    "CentrBone/FaceBone/EyeBrosBone/glasses",
                    "CentrBone/LegsBone/LeftLeg1Bone/LeftLeg2Bone/LeftFeetBone/LeftShoeBone/LeftShoe",
                    "CentrBone/LegsBone/RightLeg1Bone/RightLeg2Bone/RightFeetBone/RightShoe/RightShoe",
                    "CentrBone/BodyBone/RightSholderBone/RightSholder",
                    "CentrBone/BodyBone/LeftSholderBone/LeftSholder",
                    "CentrBone/BodyBone/StickBone/FishStick",
                    "CentrBone/BodyBone/StickBone/FishStick1",
                    "CentrBone/BodyBone/StickBone/Fish1",
                    "CentrBone/FaceBone/skin_0",
                    "CentrBone/FaceBone/skin_1",
                    "CentrBone/FaceBone/skin",
                    "CentrBone/FaceBone/HairsBone/HairSoap",
                    "CentrBone/FaceBone/HairsBone/dust_1",
                    "CentrBone/FaceBone/HairsBone/dust_2",
                    "CentrBone/FaceBone/HairsBone/RoughHair",
                    "CentrBone/FaceBone/drops",
                }
              : std::vector<std::string_view>{
                    "CentrBone/BodyBone/DressBone/Dress",
                    "CentrBone/FaceBone/glasses",
                    "CentrBone/LegsBone/LeftLeg1Bone/LeftLeg2Bone/LeftFeetbone/LeftShoeBone/LeftShoe",
                    "CentrBone/LegsBone/RightLeg1Bone/RightLeg2Bone/RightFeetBone/RightShoeBone/RightShoe",
                    "CentrBone/BodyBone/StickBone/FishStick2",
                    "CentrBone/BodyBone/StickBone/FishStick21",
                    "CentrBone/BodyBone/StickBone/Fish2",
                    "CentrBone/FaceBone/pimple",
                    "CentrBone/FaceBone/pimple_0",
                    "CentrBone/FaceBone/pimple_1",
                    "CentrBone/FaceBone/pimple_2",
                    "CentrBone/FaceBone/Lines1",
                    "CentrBone/FaceBone/Lines2",
                    "CentrBone/FaceBone/dust",
                    "CentrBone/FaceBone/dust_20",
                    "CentrBone/FaceBone/dust_21",
                    "CentrBone/FaceBone/FaceDrops",
                    "CentrBone/FaceBone/BubblesBone/bubble_0",
                };
    bones.insert(bones.end(), own.begin(), own.end());
    return bones;
}

}  // namespace

std::vector<SceneContract> sceneContracts() {
    return {
        {"loadingSc", {"Bar"}, {}},
        {"Kid1", girlBones(true), {"Breathing"}},
        {"Kid2", girlBones(false), {"Breathing"}},
        {"Teacher", {"CentrBone/FaceBone", "CentrBone/BodyBone"}, {"Breathing", "HandMovement"}},
        // The main menu: its buttons, the embedded teacher and clouds, and the title's motions.
        {"MainScene", {"Play", "MoreApps", "Teacher", "Cloud"}, {"Ani", "Breathing", "Play"}},
        {"Cloud", {}, {"CloudMove"}},
        // The more-apps panel: the privacy note and the promotion slots it keeps hidden.
        {"mainAdPort",
         {"ad", "newImg", "privacyBtn", "modal/cross", "modal/link", "modal/btnOk"},
         {"policyInComing", "policyOutGoing"}},
        // The exit dialog: the buttons are tested in the space of "text".
        {"exitMenu", {"text", "text/Sprite_1", "text/yes", "text/no"}, {"exitIn", "exitOut"}},
        // The big banner: the close button and the card the popup swaps for a downloaded one.
        {"promotion/BigBannerPotrate", {"cross", "white"}, {"ShowAdd", "Empty"}},
        // The level selection: the six level buttons and the map's two motions.
        {"SelectionScene",
         {"ClassRoom", "Departure", "FarmHouse", "TextZoo", "Camping", "DressUp"},
         {"homeblink", "Duck"}},
        // The classroom: the cast and globe with their own timelines, the ten items with a
        // blink and a move each.
        {"Level1",
         {"Earth", "Kid1", "Kid2", "Teacher",
          "Item1", "Item2", "Item3", "Item4", "Item5", "Item6", "Item7", "Item8", "Item9",
          "Item10"},
         {"Item1Blink", "Item2Blink", "Item3Blink", "Item4Blink", "Item5Blink", "Item6Blink",
          "Item7Blink", "Item8Blink", "Item9Blink", "Item10Blink", "Item1Move", "Item2Move",
          "Item3Move", "Item4Move", "Item5Move", "Item6Move", "Item7Move", "Item8Move",
          "Item9Move", "Item10Move"}},
        {"Earth", {}, {"Earth"}},
        {"level1Teacher", {"CentrBone/FaceBone", "CentrBone/BodyBone"}, {"Breathing"}},
    };
}

}  // namespace bm
