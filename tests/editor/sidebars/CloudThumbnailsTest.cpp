// The cloud rows' thumbnails: the cache bounded by pixel bytes, and the loads that fill it.
#include "editor/sidebars/CloudThumbnails.h"
#include "kit/rows/CloudFileRowView.h"

#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

CloudFile file(const std::string &id, const std::string &type = "image/png") {
    CloudFile f;
    f.id = id;
    f.url = "https://c.test/s/" + id;
    f.name = id + ".png";
    f.contentType = type;
    return f;
}

struct CloudThumbnailsTest : ::testing::Test {
    std::vector<std::pair<std::string, std::function<void(std::optional<std::string>)>>> fetches;
    CloudThumbnails thumbs;
    void SetUp() override {
        CloudThumbnails::hooks().fetch = [this](const CloudFile &f, auto done) {
            fetches.emplace_back(f.id, std::move(done));
        };
        CloudThumbnails::hooks().decode = [](std::string bytes, std::function<void(QImage)> done) {
            QImage image(200, 100, QImage::Format_ARGB32);
            image.fill(bytes == "red" ? Qt::red : Qt::blue);
            done(CloudThumbnails::downscale(image));
        };
    }
    void TearDown() override { CloudThumbnails::hooks() = {}; }
};

} // namespace

TEST_F(CloudThumbnailsTest, TheCacheKeepsTheRecentlyUsedWithin64MiBOfPixels) {
    // 1024 × 1024 ARGB: 4 MiB each, so sixteen fit.
    QImage big(1024, 1024, QImage::Format_ARGB32);
    big.fill(Qt::green);
    for (int i = 0; i < 16; ++i)
        thumbs.insert("f" + std::to_string(i), big);
    EXPECT_EQ(thumbs.bytes(), CloudThumbnails::byteBudget);
    ASSERT_TRUE(thumbs.find("f0")); // f0 is now the most recent; f1 the least
    thumbs.insert("f16", big);
    EXPECT_FALSE(thumbs.find("f1"));
    EXPECT_TRUE(thumbs.find("f0"));
    EXPECT_TRUE(thumbs.find("f16"));
    EXPECT_LE(thumbs.bytes(), CloudThumbnails::byteBudget);
    thumbs.remove("f16");
    EXPECT_EQ(thumbs.bytes(), 15u * (4u << 20));
    // Thumbnails are downscaled within 112 × 84, never up.
    EXPECT_EQ(CloudThumbnails::downscale(big).size(), QSize(84, 84));
    EXPECT_EQ(CloudThumbnails::downscale(QImage(40, 20, QImage::Format_ARGB32)).size(),
              QSize(40, 20));
    EXPECT_EQ(CloudThumbnails::downscale(QImage(1000, 1, QImage::Format_ARGB32)).size(),
              QSize(112, 1));
}

TEST_F(CloudThumbnailsTest, FourLoadsAtATimeRowsInViewFirstEachFileOnce) {
    QScrollArea scroll;
    auto *doc = new QWidget;
    auto *column = new QVBoxLayout(doc);
    std::vector<CloudFileRowView *> rows;
    for (int i = 0; i < 30; ++i) {
        auto *row = new CloudFileRowView(QString::number(i), {}, QStringLiteral("n"), {},
                                         QStringLiteral("photo"), false);
        row->setFixedWidth(268);
        column->addWidget(row);
        rows.push_back(row);
    }
    scroll.setWidget(doc);
    scroll.resize(300, 200);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    // The user scrolled to the end: the last rows are the ones in view.
    scroll.ensureWidgetVisible(rows.back());
    QTest::qWait(10);
    // A document nobody can preview starts nothing.
    thumbs.request(file("zip", "application/zip"), rows[0]);
    QTest::qWait(1);
    EXPECT_EQ(thumbs.started(), 0);
    for (int i = 0; i < 30; ++i)
        thumbs.request(file(std::to_string(i)), rows[std::size_t(i)]);
    // The same file for a second row waits for the same load.
    thumbs.request(file("29"), rows[0]);
    EXPECT_TRUE(fetches.empty()); // the rendering asks first; the loads start after it
    QTest::qWait(1);
    ASSERT_EQ(fetches.size(), 4u);
    EXPECT_EQ(thumbs.running(), 4);
    for (const auto &[id, done] : fetches)
        EXPECT_GE(std::stoi(id), 25) << id; // rows in view first
    fetches[0].second(std::string("red"));
    EXPECT_EQ(fetches.size(), 5u);
    EXPECT_EQ(thumbs.running(), 4);
    // Failures leave the placeholder and free their place for the next.
    for (std::size_t answered = 1; answered < fetches.size(); ++answered)
        fetches[answered].second(std::nullopt);
    EXPECT_EQ(thumbs.running(), 0);
    EXPECT_EQ(thumbs.waiting(), 0u);
    EXPECT_EQ(thumbs.started(), 30);
    const std::string firstID = fetches[0].first;
    EXPECT_FALSE(rows[std::size_t(std::stoi(firstID))]->thumbnail().isNull());
    if (firstID == "29") {
        EXPECT_FALSE(rows[0]->thumbnail().isNull());
    }
    EXPECT_TRUE(rows[1]->thumbnail().isNull());
    // Cached now: a new row gets it at once, with no load.
    auto *again = new CloudFileRowView(QStringLiteral("x"), {}, QStringLiteral("n"), {},
                                       QStringLiteral("photo"), false, doc);
    thumbs.request(file(firstID), again);
    EXPECT_FALSE(again->thumbnail().isNull());
    EXPECT_EQ(thumbs.started(), 30);
}

// The sidebar keeps the rows of files outside the folder or search shown, hidden: they wait for
// no load, while a row that is merely scrolled away still gets its own.
TEST_F(CloudThumbnailsTest, RowsKeptHiddenWaitForNothing) {
    QWidget window;
    std::vector<CloudFileRowView *> rows;
    for (int i = 0; i < 6; ++i) {
        auto *row = new CloudFileRowView(QString::number(i), {}, QStringLiteral("n"), {},
                                         QStringLiteral("photo"), false, &window);
        row->setGeometry(0, i * 50, 268, 50);
        rows.push_back(row);
    }
    window.resize(300, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 6; ++i)
        thumbs.request(file("h" + std::to_string(i)), rows[std::size_t(i)]);
    for (int i : {1, 3, 5})
        rows[std::size_t(i)]->hide();
    QTest::qWait(1);
    std::vector<std::string> asked;
    for (const auto &[id, done] : fetches)
        asked.push_back(id);
    EXPECT_EQ(asked, (std::vector<std::string>{"h0", "h2", "h4"}));
    for (std::size_t i = 0; i < fetches.size(); ++i)
        fetches[i].second(std::nullopt);
    EXPECT_EQ(thumbs.waiting(), 0u);
    EXPECT_EQ(thumbs.started(), 3);
}
