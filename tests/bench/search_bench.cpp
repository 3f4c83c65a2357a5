// Figures of the search through every history: a program folder of 100 MiB
// of history (ten years of a busy user), a query found now and then, and
// how long until the first matches are handed over and until the search
// has ended. Prints; never fails because something is slow.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "files/file_io.h"
#include "files/program_folder.h"
#include "history/chat_history.h"
#include "search/all_history_search.h"
#include "text/gb18030.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// `contacts` histories of about `total` bytes in all; one record in 2,000 holds the word.
void WriteHistories(const std::string& chat, std::size_t contacts, std::size_t total) {
    const std::string texts[] = {"今天晚上一起吃饭吗？", "好的，我七点到。OK", "这个文件你看一下，明天开会要用的材料都在里面了。",
                                 "哈哈😀", "收到\r\n谢谢"};
    std::size_t n = 0;
    for (std::size_t c = 0; c < contacts; ++c) {
        std::string file;
        while (file.size() < total / contacts) {
            const std::string header = "联系人" + std::to_string(c) + "（2020-3-4 12:" + std::to_string(n % 60) + ":5）";
            file += FormatChatRecord(n % 2 == 0, header,
                                     texts[n % 5] + (n % 2000 == 1000 ? std::string("项目ＡＬＰＨＡ进度") : std::string()));
            ++n;
        }
        WriteWholeFile(chat + "/" + std::to_string(100000 + c) + ".rec", file);
    }
}

struct Run {
    double firstMs = 0, allMs = 0;
    std::size_t matches = 0;
};

Run SearchOnce(const std::string& query) {
    std::mutex lock;
    std::condition_variable told;
    int news = 0;
    AllHistorySearch search;
    Run run;
    const Clock::time_point start = Clock::now();
    search.Start(query, [&] {
        std::lock_guard<std::mutex> hold(lock);
        ++news;
        told.notify_all();
    });
    int seen = 0;
    for (bool ended = false; !ended;) {
        std::unique_lock<std::mutex> hold(lock);
        told.wait(hold, [&] { return news > seen; });
        seen = news;
        hold.unlock();
        const AllHistorySearch::Found found = search.Take();
        if (run.matches == 0 && !found.matches.empty()) {
            run.firstMs = Ms(Clock::now() - start);
        }
        run.matches += found.matches.size();
        ended = found.ended;
    }
    run.allMs = Ms(Clock::now() - start);
    return run;
}

}  // namespace

int main() {
    const std::size_t kTotal = 100u << 20;
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-search-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    OverrideProgramFolder(folder + "/");
    std::filesystem::create_directories(folder + "/chat");
    WriteHistories(folder + "/chat", 300, kTotal);
    std::printf("search through every history: %.0f MiB in 300 files\n", double(kTotal) / (1 << 20));
    for (const char* query : {"项目alpha", "ok", "不在任何记录里"}) {
        double first = 0, all = 0;
        std::size_t matches = 0;
        const int kRuns = 3;
        for (int i = 0; i < kRuns; ++i) {
            const Run run = SearchOnce(query);
            first += run.firstMs / kRuns;
            all += run.allMs / kRuns;
            matches = run.matches;
        }
        const std::string firstShown = matches > 0 ? std::to_string(int(first + 0.5)) + " ms" : std::string("none");
        std::printf("| query \"%s\" (%zu matches) | first results %s (target <= 300 ms) | all %.0f ms (target <= 2000) |\n",
                    Gb18030ToUtf8(query).c_str(), matches, firstShown.c_str(), all);
    }
    OverrideProgramFolder(std::string());
    std::filesystem::remove_all(folder);
    return 0;
}
