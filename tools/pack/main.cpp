// kelvane-pack: a studio's own picture pairs turned into a level pack of the game.
#include "tools/pack/PackTool.h"

int main(int argc, char** argv) { return pack::PackTool::run(argc, argv); }
