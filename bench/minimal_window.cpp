// The yardstick for the window's own cost: the least an SDL program does to show a 640 x 350
// picture scaled into a 1280 x 960 window with an arrow that follows the pointer. It waits for
// an event, takes all that are queued, and presents one frame if the arrow moved, as the real
// machine does. bench/window_cpu.sh measures it beside the real program.
// Usage: minimal_window software|gl TITLE
//   software: SDL's software renderer, presenting the window's surface through the windowing
//             system itself; gl: SDL's OpenGL renderer.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

static constexpr int PictureWidth = 640;
static constexpr int PictureHeight = 350;
static constexpr int WindowWidth = 1280;
static constexpr int WindowHeight = 960;

// A 6 x 10 white block with a black edge where the pointer is, on a black picture.
static void DrawPicture(std::vector<uint32_t>& pixels, int px, int py) {
    std::fill(pixels.begin(), pixels.end(), 0u);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int sx = px + x, sy = py + y;
            if (sx < 0 || sy < 0 || sx >= PictureWidth || sy >= PictureHeight) continue;
            const bool edge = x == 0 || y == 0 || x == 5 || y == 9;
            pixels[static_cast<size_t>(sy) * PictureWidth + sx] = edge ? 0u : 0xFFFFFFu;
        }
    }
}

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "software") != 0 && std::strcmp(argv[1], "gl") != 0)) {
        std::fprintf(stderr, "usage: minimal_window software|gl TITLE\n");
        return 2;
    }
    const bool software = std::strcmp(argv[1], "software") == 0;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow(argv[2], SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          WindowWidth, WindowHeight, 0);
    SDL_Renderer* renderer =
        window == nullptr
            ? nullptr
            : SDL_CreateRenderer(window, -1,
                                 software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    SDL_Texture* texture = renderer == nullptr ? nullptr
                                               : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                                   SDL_TEXTUREACCESS_STREAMING,
                                                                   PictureWidth, PictureHeight);
    if (texture == nullptr) {
        std::fprintf(stderr, "minimal_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    std::vector<uint32_t> pixels(static_cast<size_t>(PictureWidth) * PictureHeight);
    int shownX = -1, shownY = -1, pointerX = 0, pointerY = 0;
    bool exposed = true;
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) break;
        bool quit = false;
        do {
            if (event.type == SDL_QUIT) quit = true;
            if (event.type == SDL_MOUSEMOTION) {
                pointerX = event.motion.x * PictureWidth / WindowWidth;
                pointerY = event.motion.y * PictureHeight / WindowHeight;
            }
            if (event.type == SDL_WINDOWEVENT) exposed = true;
        } while (SDL_PollEvent(&event) != 0);
        if (quit) break;
        if (!exposed && pointerX == shownX && pointerY == shownY) continue;
        DrawPicture(pixels, pointerX, pointerY);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), PictureWidth * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        shownX = pointerX;
        shownY = pointerY;
        exposed = false;
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
