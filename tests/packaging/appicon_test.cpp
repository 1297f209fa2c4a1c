#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

// The window's icon comes from the embedded SVG; drawing it needs the Qt SVG plugins (libqt6svg6).
class AppIconTest : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "appicon_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }

    static void TearDownTestSuite() { application.reset(); }

    static inline std::unique_ptr<QGuiApplication> application;
};

TEST_P(AppIconTest, EmbeddedSvgDrawsAtDesktopSizes)
{
    const int size = GetParam();
    const QIcon icon(QStringLiteral(":/icons/quellon-debug-terminal.svg"));
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size))
        << "not drawn: are the SVG plugins (libqt6svg6) there?";
    // Drawn, not a blank or a filled square: the screen is opaque, the rounded corner is not.
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size * 2 / 5)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AppIconTest, ::testing::Values(16, 24, 32, 48, 64, 128, 256),
                         [](const auto& info) { return std::to_string(info.param) + "px"; });

} // namespace
