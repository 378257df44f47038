// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// A frame's quads drawn by SDL alone, one call each in the order sent, with each quad's blend
// mode: what the renderer's own pixel loops and its frames drawn in parts are compared with.
#pragma once

#include <SDL.h>

#include <vector>

#include "renderer.h"

namespace bmtest {

inline void drawBySdl(SDL_Renderer* sdl, const std::vector<eng::Renderer::SentQuad>& quads) {
    const int indices[6] = {0, 1, 3, 1, 2, 3};
    for (const auto& q : quads) {
        if (!q.texture)
            SDL_SetRenderDrawBlendMode(sdl, static_cast<SDL_BlendMode>(q.blend));
        else
            SDL_SetTextureBlendMode(q.texture, static_cast<SDL_BlendMode>(q.blend));
        SDL_RenderGeometry(sdl, q.texture, q.vertices, 4, indices, 6);
        SDL_RenderFlush(sdl);
        if (q.texture) SDL_SetTextureBlendMode(q.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderFlush(sdl);
}

}  // namespace bmtest
