// Draws each page that a job would print as a PNG file, for a person to
// look at: page1.png, page2.png, ... in the folder given, and a line per
// page with its size and what it held. The drawing is the tests' own
// (tests/support/page_pictures.h): the end-to-end tests compare the same
// pictures with the source images.
//
//   page_pictures [--language vpl|pclxl|pcl3gui] JOB OUTPUT-FOLDER
//   page_pictures --fax FOLDER PREFIX OUTPUT-FOLDER
//
// A job file's language is the one its PJL enters unless --language names
// it; a FAX job is its page files FOLDER/PREFIX1, FOLDER/PREFIX2, ...
#include "page_pictures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

using vpc_test::pictures::Language;
using vpc_test::pictures::Picture;
using vpc_test::pictures::RenderResult;

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--language vpl|pclxl|pcl3gui] JOB OUTPUT-FOLDER\n"
                 "       %s --fax FOLDER PREFIX OUTPUT-FOLDER\n"
                 "Draws each page of the job as OUTPUT-FOLDER/page1.png, page2.png, ...\n",
                 program, program);
    return 2;
}

bool ReadFile(const std::string& path, vpc_test::pictures::Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    std::string fax, prefix, job, out;
    Language language = Language::kUnknown;
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--language") == 0) {
        if (i + 1 >= argc) return Usage(argv[0]);
        language = vpc_test::pictures::LanguageFromWord(argv[i + 1]);
        if (language == Language::kUnknown || language == Language::kFAX) {
            std::fprintf(stderr, "%s: no language %s (vpl, pclxl or pcl3gui)\n", argv[0], argv[i + 1]);
            return 2;
        }
        i += 2;
    }
    if (language == Language::kUnknown && i < argc && std::strcmp(argv[i], "--fax") == 0) {
        if (argc - i != 4) return Usage(argv[0]);
        fax = argv[i + 1];
        prefix = argv[i + 2];
        out = argv[i + 3];
    } else {
        if (argc - i != 2) return Usage(argv[0]);
        job = argv[i];
        out = argv[i + 1];
    }

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot make the folder %s: %s\n", argv[0], out.c_str(),
                     ec.message().c_str());
        return 1;
    }

    bool written = true;
    auto sink = [&](size_t index, const Picture& page) {
        const std::string path = out + "/page" + std::to_string(index + 1) + ".png";
        std::string error;
        if (!vpc_test::pictures::WritePNG(page, path, &error)) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], path.c_str(), error.c_str());
            written = false;
            return false;
        }
        std::printf("%s: %s\n", path.c_str(), page.description.c_str());
        return true;
    };

    RenderResult result;
    if (!fax.empty()) {
        std::printf("FAX pages %s/%s1, ...\n", fax.c_str(), prefix.c_str());
        result = vpc_test::pictures::RenderFaxJob(fax, prefix, sink);
    } else {
        vpc_test::pictures::Bytes bytes;
        if (!ReadFile(job, bytes)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], job.c_str());
            return 1;
        }
        if (language == Language::kUnknown) language = vpc_test::pictures::LanguageOfJob(bytes);
        std::printf("%s job %s, %zu bytes\n", vpc_test::pictures::LanguageName(language), job.c_str(),
                    bytes.size());
        result = vpc_test::pictures::RenderJob(bytes, language, sink);
    }
    if (!written) return 1;
    std::printf("%zu page%s\n", result.pages, result.pages == 1 ? "" : "s");
    if (!result.ok()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], result.error.c_str());
        return 1;
    }
    return 0;
}
