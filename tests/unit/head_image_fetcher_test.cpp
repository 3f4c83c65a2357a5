// The head-image pool: the order of its jobs (own image, rows on screen,
// directory order, rows scrolled into view), at most eight requests in
// flight, each job once, images that land whole or not at all, and the stop.
#include "service/head_image_fetcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

#include "directory/contact_directory.h"
#include "files/program_folder.h"
#include "temp_folder.h"

namespace {

// An image answer as the service sends it: the JPEG start marker, then anything.
std::string Jpeg(const std::string& what) { return "\xFF\xD8\xFF" + what; }

using namespace std::chrono_literals;

const std::string kOrigin = "https://localhost:18442";
const std::string kInit = "{\n\"User\": {\n\"Uin\": 1,\n\"HeadImgUrl\": \"/own\",\n}\n}\n";

// Answers from many threads at once. Contact images ("/h/...") can be held
// until released, and fail when their URL is in `failing`.
class ImageTransport : public HttpTransport {
public:
    bool hold = false;
    std::set<std::string> failing;

    bool Get(const std::string& url, TransferKind, std::string& body) override {
        std::unique_lock<std::mutex> guard(lock_);
        started_.push_back(url);
        changed_.notify_all();
        if (url.find("/h/") == std::string::npos) {
            body = url == kOrigin + "/own" ? Jpeg("own image") : kInit;
            return true;
        }
        ++inFlight_;
        maxInFlight_ = std::max(maxInFlight_, inFlight_);
        changed_.wait(guard, [&] { return !hold || released_.count(url) > 0; });
        --inFlight_;
        body = url.find("/h/error") != std::string::npos ? "<html>502</html>" : Jpeg("image of " + url);
        return failing.count(url) == 0;
    }
    bool Open(const std::string&, std::string&, std::string&) override { return false; }
    std::string GetCookie(const std::string&) override { return {}; }
    void KeepCookie(const std::string&, const std::string&) override {}
    bool Post(const std::string&, const std::string&, const std::string&, const std::string&,
              std::string&) override {
        return false;
    }
    void Close() override {}

    void Release(const std::string& path) {
        std::lock_guard<std::mutex> guard(lock_);
        released_.insert(kOrigin + path);
        changed_.notify_all();
    }
    void ReleaseAll() {
        std::lock_guard<std::mutex> guard(lock_);
        hold = false;
        changed_.notify_all();
    }
    // Until `count` requests have started; then their URLs in the order they started.
    std::vector<std::string> WaitStarted(std::size_t count) {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait_for(guard, 10s, [&] { return started_.size() >= count; });
        return started_;
    }
    std::size_t MaxInFlight() {
        std::lock_guard<std::mutex> guard(lock_);
        return maxInFlight_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> started_;
    std::set<std::string> released_;
    std::size_t inFlight_ = 0, maxInFlight_ = 0;
};

struct Pool {
    ImageTransport* transport;
    CWebSession session;
    HeadImageFetcher fetcher;
    Pool() : Pool(std::make_unique<ImageTransport>()) {}

private:
    explicit Pool(std::unique_ptr<ImageTransport> t) : transport(t.get()), session(std::move(t)) {}
};

std::vector<HeadImageJob> Jobs(int count) {
    std::vector<HeadImageJob> jobs;
    for (int i = 0; i < count; ++i) {
        jobs.push_back({"/h/" + std::to_string(i), HeadImagePath(std::to_string(i))});
    }
    return jobs;
}

std::vector<std::string> ContactUrls(const std::vector<std::string>& started) {
    std::vector<std::string> urls;
    for (const std::string& url : started) {
        if (url.find("/h/") != std::string::npos) {
            urls.push_back(url.substr(kOrigin.size()));
        }
    }
    return urls;
}

std::vector<std::string> TempFiles(const TempProgramFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("heads"))) {
        if (entry.path().extension() == ".tmp") {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

class HeadImageFetcherTest : public ::testing::Test {
protected:
    void SetUp() override { folder.MakeFolder("heads"); }
    TempProgramFolder folder;
    Pool p;
};

TEST_F(HeadImageFetcherTest, OwnImageThenRowsOnScreenThenDirectoryOrderAndScrolledRowsFirst) {
    p.transport->hold = true;
    ASSERT_TRUE(p.fetcher.Start(p.session, Jobs(30), 10, 4, nullptr));

    // The own image's worker goes on to the next row; eight images wait.
    std::vector<std::string> first = ContactUrls(p.transport->WaitStarted(10));
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"/h/0", "/h/1", "/h/10", "/h/11", "/h/12", "/h/13", "/h/2", "/h/3"}));

    // Rows 20 and 21 come into view: they go before the rest, the top one first.
    p.fetcher.MoveToFront(20, 2);
    p.fetcher.MoveToFront(12, 1);  // already under way: nothing changes
    p.transport->Release("/h/10");
    EXPECT_EQ(ContactUrls(p.transport->WaitStarted(11)).back(), "/h/20");
    p.transport->Release("/h/11");
    EXPECT_EQ(ContactUrls(p.transport->WaitStarted(12)).back(), "/h/21");
    p.transport->Release("/h/12");
    EXPECT_EQ(ContactUrls(p.transport->WaitStarted(13)).back(), "/h/4");

    p.transport->ReleaseAll();
    ASSERT_TRUE(p.fetcher.Wait(10s));
    std::vector<std::string> all = ContactUrls(p.transport->WaitStarted(32));
    EXPECT_EQ(all.size(), 30u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 30u) << "each image once";
    EXPECT_LE(p.transport->MaxInFlight(), HeadImageFetcher::kInFlight);
    EXPECT_EQ(p.fetcher.TakeLanded().size(), 31u);
    EXPECT_EQ(folder.Read("heads/29.jpg"), Jpeg("image of " + kOrigin + "/h/29"));
    EXPECT_EQ(folder.Read("heads/mine.jpg"), Jpeg("own image"));
    EXPECT_TRUE(TempFiles(folder).empty());
}

TEST_F(HeadImageFetcherTest, ImagesLandWholeAFailedFetchKeepsTheOldOne) {
    folder.Write("heads/1.jpg", "earlier run");
    folder.Write("heads/2.jpg", "earlier run");
    folder.Write("heads/3.jpg", "earlier run");
    folder.Write("heads/4.jpg", "earlier run");
    p.transport->failing = {kOrigin + "/h/1"};
    std::vector<HeadImageJob> jobs = {
        {"/h/1", HeadImagePath("1")},          // fails: the old image stays
        {"/h/2", HeadImagePath("2")},          // replaced
        {"https://evil/x", HeadImagePath("3")},  // not requested, the file becomes empty
        {"/h/x", HeadImagePath("mine")},       // a contact keyed "mine" never takes the own image's file
        {"/h/error", HeadImagePath("4")},      // an error page, no JPEG: the old image stays
        {"/h/5a", HeadImagePath("5")},         // two rows of one file: the later row's image stays
        {"/h/5b", HeadImagePath("5")},
    };
    EXPECT_EQ(jobs[3].path, folder.File("heads/%6Dine.jpg"));
    std::mutex lock;
    int notes = 0;
    ASSERT_TRUE(p.fetcher.Start(p.session, jobs, 0, 0, [&] {
        std::lock_guard<std::mutex> guard(lock);
        ++notes;
    }));
    ASSERT_TRUE(p.fetcher.Wait(10s));

    EXPECT_EQ(folder.Read("heads/1.jpg"), "earlier run");
    EXPECT_EQ(folder.Read("heads/2.jpg"), Jpeg("image of " + kOrigin + "/h/2"));
    EXPECT_EQ(folder.Read("heads/3.jpg"), "");
    EXPECT_EQ(folder.Read("heads/5.jpg"), Jpeg("image of " + kOrigin + "/h/5b"));
    EXPECT_EQ(folder.Read("heads/4.jpg"), "earlier run");
    EXPECT_EQ(folder.Read("heads/mine.jpg"), Jpeg("own image"));
    EXPECT_EQ(folder.Read("heads/%6Dine.jpg"), Jpeg("image of " + kOrigin + "/h/x"));
    const std::vector<std::string> urls = ContactUrls(p.transport->WaitStarted(0));
    EXPECT_EQ(std::set<std::string>(urls.begin(), urls.end()),
              (std::set<std::string>{"/h/1", "/h/2", "/h/x", "/h/error", "/h/5a", "/h/5b"}));
    std::vector<std::size_t> landed = p.fetcher.TakeLanded();
    EXPECT_EQ(std::count(landed.begin(), landed.end(), HeadImageFetcher::kOwnImage), 1);
    EXPECT_EQ(std::count(landed.begin(), landed.end(), 0u), 0) << "a failed fetch is no new image";
    EXPECT_EQ(std::count(landed.begin(), landed.end(), 1u), 1);
    EXPECT_EQ(std::count(landed.begin(), landed.end(), 4u), 0) << "an error page is no new image";
    EXPECT_TRUE(p.fetcher.TakeLanded().empty());
    EXPECT_GE(notes, 1);
    EXPECT_TRUE(TempFiles(folder).empty());
}

TEST_F(HeadImageFetcherTest, StopStartsNoFurtherRequestAndLeavesNoTemporaryFile) {
    p.transport->hold = true;
    ASSERT_TRUE(p.fetcher.Start(p.session, Jobs(100), 0, 0, nullptr));
    p.transport->WaitStarted(10);
    p.fetcher.RequestStop();
    // The stop breaks off the requests the service holds: the workers end at once.
    EXPECT_TRUE(p.fetcher.Wait(1s));
    p.transport->ReleaseAll();
    EXPECT_EQ(ContactUrls(p.transport->WaitStarted(0)).size(), 8u);
    EXPECT_TRUE(TempFiles(folder).empty());
    EXPECT_FALSE(folder.Exists("heads/0.jpg")) << "an answer that came after the stop is not stored";
    EXPECT_FALSE(p.fetcher.Start(p.session, Jobs(1), 0, 0, nullptr)) << "started once";
}

}  // namespace
