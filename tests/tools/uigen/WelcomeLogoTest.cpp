// The welcome logo lies on a white screen: whatever it paints must fade out before the picture's
// edge, or the cut shows as a faint box around it.
#ifdef KELVANE_HAVE_UIGEN

#include "tools/uigen/ArtCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(WelcomeLogoTest, NothingReachesTheEdgeOfThePicture) {
    const Recipe* recipe = ArtCatalog::instance().find("welcome.png");
    ASSERT_NE(recipe, nullptr);
    const Image logo = (*recipe)(ArtArgs{"welcome.png", "", ""});
    ASSERT_FALSE(logo.empty());
    int strongest = 0;
    const char* where = "";
    auto look = [&](int x, int y, const char* edge) {
        if (logo.alphaAt(x, y) > strongest) {
            strongest = logo.alphaAt(x, y);
            where = edge;
        }
    };
    for (int x = 0; x < logo.width(); ++x) {
        look(x, 0, "top");
        look(x, logo.height() - 1, "bottom");
    }
    for (int y = 0; y < logo.height(); ++y) {
        look(0, y, "left");
        look(logo.width() - 1, y, "right");
    }
    EXPECT_LE(strongest, 2) << "alpha " << strongest << " on the " << where << " edge";
}

#endif // KELVANE_HAVE_UIGEN
