// The OBJ reader natively: the same model whatever the piece size and the
// number of threads, the reading in pieces the same as the general
// reading, numbers exactly as the C library scans them, and real files
// from other tools.

#include "obj_face.h"
#include "obj_reader.h"
#include "text_scan.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <limits.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TempDir {
    std::string path;
    TempDir()
    {
        char name[] = "/tmp/kexreaderXXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir()
    {
        std::string command = "rm -rf '" + path + "'";
        if (system(command.c_str()) != 0) {
            perror("rm");
        }
    }
    std::string write(const std::string &name, const std::string &text) const
    {
        std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
};

struct Model {
    KEXmodel *m;
    explicit Model(KEXmodel *model) : m(model) {}
    ~Model() { kexDeleteModel(m); }
};

// Everything a model holds, as text, for whole-model comparisons.
std::string dump(const KEXmodel *m)
{
    std::ostringstream out;
    out.precision(9);
    auto floats = [&](const char *what, const GLfloat *a, size_t n) {
        out << what << ' ' << n << ':';
        for (size_t i = 0; a != nullptr && i < n; i++) {
            out << ' ' << a[i];
        }
        out << '\n';
    };
    out << (m->mtllibname ? m->mtllibname : "-") << '\n';
    floats("v", m->vertices, 3 * (size_t(m->numvertices) + 1));
    floats("vn", m->normals, m->normals ? 3 * (size_t(m->numnormals) + 1) : 0);
    floats("vt", m->texcoords, m->texcoords ? 2 * (size_t(m->numtexcoords) + 1) : 0);
    for (GLuint t = 0; t < m->numtriangles; t++) {
        const KEXtriangle &tri = m->triangles[t];
        out << "t";
        for (int c = 0; c < 3; c++) {
            out << ' ' << tri.vindices[c] << '/' << tri.tindices[c] << '/' << tri.nindices[c];
        }
        out << '\n';
    }
    for (const KEXgroup *g = m->groups; g != nullptr; g = g->next) {
        out << "g [" << g->name << "] " << g->material << ':';
        for (GLuint i = 0; i < g->numtriangles; i++) {
            out << ' ' << g->triangles[i];
        }
        out << '\n';
    }
    for (GLuint i = 0; i < m->nummaterials; i++) {
        const KEXmaterial &mat = m->materials[i];
        out << "m " << (mat.name ? mat.name : "-") << ' ' << mat.shininess;
        for (int c = 0; c < 4; c++) {
            out << ' ' << mat.diffuse[c] << ' ' << mat.ambient[c] << ' ' << mat.specular[c];
        }
        out << '\n';
    }
    return out.str();
}

// What a read gives and says, as one text.
std::string readAndSay(const std::string &file, size_t piece, KEXobjReading reading)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Model m(kexReadOBJScan(file.c_str(), piece, reading));
    std::string model = m.m != nullptr ? dump(m.m) : "NULL\n";
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return model + "stdout: " + out + "stderr: " + err;
}

TEST(ObjReader, SameModelWhateverThePieceSize)
{
    TempDir dir;
    std::string longName(3000, 'n');
    dir.write("lib.mtl", "# materials\r\nnewmtl a\r\nKd 0.1 0.2 0.3\r\nNs 100\r\n\r\nnewmtl " + longName +
                             "\nKs 1 1 1\nKa .5 .5 .5\n");
    std::string text =
        "# a comment long enough to cross several small blocks " + std::string(500, '#') + "\n"
        "mtllib lib.mtl\r\n"
        "v 1.5 -2.25 3e2\r\nv   0.125\t0.5 -0.0\nv 1 2 3 4\nv -1 -2\n  -3\n"
        "vt 0.5 0.25\nvt 1 1\nvn 0 0 1\nvn 0 1 0\n"
        "g first group\r\nusemtl a\r\nf 1/1/1 2/2/2 3/1/2 4/2/1\n"
        "g " + longName + "\nusemtl " + longName + "\n"
        "f -1/-1/-1 -2/-2/-2 -3/-1/-2\nf 1//1 2//2 3//1\n"
        "g first group\nf 4 3 2 1 4 3 2 1 4 3 2 1\n"
        "f 1/2 2/1\n3/2";  // the last reference is on a line without newline
    std::string file = dir.write("m.obj", text);

    Model reference(kexReadOBJ(const_cast<char *>(file.c_str())));
    ASSERT_NE(reference.m, nullptr);
    EXPECT_EQ(reference.m->numvertices, 4u);
    EXPECT_EQ(reference.m->numtriangles, 2u + 1 + 1 + 10 + 1);
    EXPECT_EQ(reference.m->nummaterials, 3u);
    std::string want = dump(reference.m);
    for (size_t block : {1, 2, 3, 5, 8, 13, 64, 4096}) {
        Model m(kexReadOBJBlocks(file.c_str(), block));
        ASSERT_NE(m.m, nullptr) << "piece " << block;
        EXPECT_EQ(dump(m.m), want) << "piece " << block;
    }
    Model onePass(kexReadOBJScan(file.c_str(), 1, KEX_OBJ_ONE_PASS));
    ASSERT_NE(onePass.m, nullptr);
    EXPECT_EQ(dump(onePass.m), want) << "in one pass";
}

// Each text scanned by our reader and by sscanf("%f") gives the same bits.
TEST(ObjReader, NumbersAsTheCLibraryScansThem)
{
    const char *numbers[] = {
        "0", "-0", "+0", "1", "+1.5", "-2.25e1", "1e+2", "1E-2", ".5", "5.", "-.5e1",
        "0.1", "0.2", "0.3", "3.14159265358979", "1.00000005960464477539", "1.0000001192092896",
        "3.4028234e38", "3.4028236e38", "1e39", "-1e39", "1e-38", "1.17549435e-38", "1e-45",
        "7e-46", "1e-50", "123456789012345678901234567890", "0.000000000000000000000000000000001",
        "0x1.8p1", "-0X10", "0x.8", "inf", "-inf", "INFINITY", "nan", "-nan", "NaN(123)", "007",
        "2.5e", "1e+", "4.5abc", "infinit", "infx", "0x", "0xg", "0x1p", "+-1", "-", "+.",
    };
    TempDir dir;
    for (const char *n : numbers) {
        std::string file = dir.write("n.obj", std::string("v ") + n + " 0 0\nv 0 0 0\n");
        Model m(kexReadOBJ(const_cast<char *>(file.c_str())));
        ASSERT_NE(m.m, nullptr) << n;
        float want = 0.0f;
        sscanf(n, "%f", &want);
        float got = m.m->vertices[3];
        EXPECT_EQ(memcmp(&want, &got, sizeof(float)), 0) << n << ": want " << want << " got " << got;
    }
}

TEST(ObjReader, IntegersAsTheCLibraryScansThem)
{
    TempDir dir;
    std::string file = dir.write("i.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf +1 0002 -1\nf 4294967298 2 3\n");
    // 4294967298 is 2 as an int after the scan's truncation, so valid.
    Model m(kexReadOBJ(const_cast<char *>(file.c_str())));
    ASSERT_NE(m.m, nullptr);
    EXPECT_EQ(m.m->triangles[0].vindices[0], 1u);
    EXPECT_EQ(m.m->triangles[0].vindices[1], 2u);
    EXPECT_EQ(m.m->triangles[0].vindices[2], 3u);
    EXPECT_EQ(m.m->triangles[1].vindices[0], 2u);
}

// The text in a buffer of its exact size, so that a read past its end is
// caught by the sanitizer build.
struct ExactBuffer {
    std::unique_ptr<char[]> bytes;
    size_t size;
    explicit ExactBuffer(const std::string &s) : bytes(new char[s.size() + (s.empty() ? 1 : 0)]), size(s.size())
    {
        memcpy(bytes.get(), s.data(), s.size());
    }
    const char *begin() const { return bytes.get(); }
    const char *end() const { return bytes.get() + size; }
};

// Integer texts around the lengths the scan reads at once (seven digits
// fit; eight and more go on, and may overflow), with and without sign.
std::vector<std::string> integerTexts()
{
    std::vector<std::string> texts = {"0", "7", "-7", "+7", "1234567", "-1234567", "12345678", "-12345678",
        "123456789", "00000001", "0000000000000000000002", "2147483647", "2147483648", "-2147483648",
        "-2147483649", "4294967298", "99999999999999999999", "-99999999999999999999", "-", "+", "+-1", "x", ""};
    std::mt19937 random(15);
    for (int k = 0; k < 3000; k++) {
        std::string t = random() % 4 == 0 ? (random() % 2 ? "-" : "+") : "";
        size_t digits = random() % 22;
        for (size_t d = 0; d < digits; d++) {
            t += char('0' + (random() % 3 == 0 ? 0 : random() % 10));
        }
        texts.push_back(t);
    }
    return texts;
}

// "%d" gives sscanf's count and value, at the end of the text and before
// what may follow a number in a file.
TEST(ObjReader, ScanIntAsSscanf)
{
    for (const std::string &t : integerTexts()) {
        for (const char *after : {"", " 1", "/2", "\n", ".5", "x"}) {
            std::string s = t + after;
            if (s.empty() || kexscan::isBlank(static_cast<unsigned char>(s[0]))) {
                continue; /* sscanf would skip the blanks the scan is not given */
            }
            ExactBuffer b(s);
            int got = 12345, want = 12345, consumed = 0;
            size_t used = kexscan::scanInt(b.begin(), b.end(), &got);
            if (sscanf(s.c_str(), "%d%n", &want, &consumed) == 1) {
                EXPECT_EQ(used, size_t(consumed)) << '"' << s << '"';
                EXPECT_EQ(got, want) << '"' << s << '"';
            } else {
                EXPECT_EQ(used, 0u) << '"' << s << '"';
                EXPECT_EQ(got, 12345) << '"' << s << '"';
            }
        }
    }
}

// One reference of the face grammar with sscanf reading the numbers (and
// the blanks before them); false when the vertex number does not scan.
bool refBySscanf(const char *&q, kexobj::FaceForm form, kexobj::FaceRef &ref)
{
    auto number = [&q](int *out) {
        int used = 0;
        if (sscanf(q, "%d%n", out, &used) != 1) {
            return false;
        }
        q += used;
        return true;
    };
    if (!number(&ref.v)) {
        return false;
    }
    if (form == kexobj::FORM_V || *q != '/') {
        return true;
    }
    q++;
    int *second = &ref.t;
    if (form == kexobj::FORM_VN) {
        if (*q != '/') {
            return true;
        }
        q++;
        second = &ref.n;
    }
    if (!number(second) || form != kexobj::FORM_VTN || *q != '/') {
        return true;
    }
    q++;
    number(&ref.n);
    return true;
}

// A face line's references as the grammar in obj_face.h tells them: the
// form from the first word, then references until one does not scan.
std::vector<kexobj::FaceRef> faceBySscanf(const std::string &line, kexobj::FaceForm *form)
{
    static const char blanks[] = " \t\n\v\f\r";
    size_t b = strspn(line.c_str(), blanks), e = b + strcspn(line.c_str() + b, blanks);
    std::string word = line.substr(b, e - b);
    int v, t, n;
    *form = word.find("//") != std::string::npos ? kexobj::FORM_VN : kexobj::FORM_V;
    if (*form != kexobj::FORM_VN) {
        int items = sscanf(word.c_str(), "%d/%d/%d", &v, &t, &n);
        *form = items == 3 ? kexobj::FORM_VTN : items == 2 ? kexobj::FORM_VT : kexobj::FORM_V;
    }
    std::vector<kexobj::FaceRef> refs;
    kexobj::FaceRef ref = {0, 0, 0};
    const char *q = word.c_str();
    if (word.empty() || !refBySscanf(q, *form == kexobj::FORM_VN ? kexobj::FORM_VN : kexobj::FORM_VTN, ref)) {
        return refs;
    }
    refs.push_back(ref);
    for (q = line.c_str() + e; refBySscanf(q, *form, ref);) {
        refs.push_back(ref);
    }
    return refs;
}

// readFace reads every face as the grammar told with sscanf does: random
// references of every form, with blanks and slashes where a file may put
// them, signs, long and overflowing numbers, and stray characters.
TEST(ObjReader, FacesAsSscanfReadsThem)
{
    std::vector<std::string> numbers = integerTexts();
    std::mt19937 random(16);
    const char *joins[] = {"/", "//", "/ ", " /", "", " "};
    const char *gaps[] = {" ", "  ", "\t", " \r", "\n"};
    for (int k = 0; k < 4000; k++) {
        std::string line = random() % 3 == 0 ? "" : " ";
        size_t refs = random() % 6;
        for (size_t r = 0; r < refs; r++) {
            size_t parts = 1 + random() % 3;
            for (size_t i = 0; i < parts; i++) {
                line += numbers[random() % (random() % 2 ? 30 : numbers.size())];
                if (i + 1 < parts) {
                    line += joins[random() % 8 < 6 ? 0 : random() % 6];
                }
            }
            if (random() % 10 == 0) {
                line += "/";
            }
            line += gaps[random() % 5];
        }
        if (random() % 4 == 0) {
            line.resize(random() % (line.size() + 1));
        }
        kexobj::FaceForm form;
        std::vector<kexobj::FaceRef> want = faceBySscanf(line, &form);
        ExactBuffer b(line);
        std::vector<kexobj::FaceRef> got;
        kexobj::FaceScan scan;
        kexobj::readFace(b.begin(), b.end(), scan, [&](const kexobj::FaceRef &ref) { got.push_back(ref); });
        ASSERT_EQ(got.size(), want.size()) << '"' << line << '"';
        EXPECT_EQ(scan.count, want.size()) << '"' << line << '"';
        if (!want.empty()) {
            EXPECT_EQ(scan.form, form) << '"' << line << '"';
        }
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_TRUE(got[i].v == want[i].v && got[i].t == want[i].t && got[i].n == want[i].n)
                << '"' << line << "\" reference " << i;
        }
    }
}

// Triangles by fanning every face line: a count made without our scanner.
long fanTriangles(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    long triangles = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] != 'f') {
            continue;
        }
        long refs = 0;
        while (words >> word) {
            refs++;
        }
        triangles += refs - 2;
    }
    return triangles;
}

TEST(ObjReader, RealFilesLoadWithTheirFanCountOrAreRefused)
{
    std::vector<std::string> files;
    for (const char *dirName : {"/usr/share/assimp/models/OBJ", "/usr/share/assimp/models/invalid"}) {
        DIR *dir = opendir(dirName);
        if (dir == nullptr) {
            continue;
        }
        while (struct dirent *e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0) {
                files.push_back(std::string(dirName) + "/" + name);
            }
        }
        closedir(dir);
    }
    if (files.empty()) {
        GTEST_SKIP() << "assimp-testmodels is not installed";
    }
    int loaded = 0;
    for (const std::string &file : files) {
        // The three readings give one model and one message.
        std::string general = readAndSay(file, 1, KEX_OBJ_GENERAL);
        EXPECT_EQ(readAndSay(file, 1, KEX_OBJ_ONE_PASS), general) << file << " in one pass";
        EXPECT_EQ(readAndSay(file, 1 << 20, KEX_OBJ_PIECES), general) << file << " in pieces";
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Model m(kexReadOBJ(const_cast<char *>(file.c_str())));
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        if (m.m == nullptr) {
            EXPECT_FALSE(out.empty() && err.empty()) << file << " refused without a message";
            continue;
        }
        loaded++;
        EXPECT_EQ(long(m.m->numtriangles), fanTriangles(file)) << file;
        // Every stored index names an entry of its array.
        for (GLuint t = 0; t < m.m->numtriangles; t++) {
            const KEXtriangle &tri = m.m->triangles[t];
            for (int c = 0; c < 3; c++) {
                EXPECT_TRUE(tri.vindices[c] >= 1 && tri.vindices[c] <= m.m->numvertices) << file;
                EXPECT_LE(tri.nindices[c], m.m->numnormals) << file;
                EXPECT_LE(tri.tindices[c], m.m->numtexcoords) << file;
            }
        }
    }
    EXPECT_GT(loaded, 0);
}

// Random lines of faces and numbers, with the odd forms the reading in
// pieces must leave to the general reading: read in pieces (large and
// small) and by the general reading alone, models and messages agree.
TEST(ObjReader, RandomLinesReadInPiecesAsTheGeneralReading)
{
    std::mt19937 rng(21);
    const char *numbers[] = {"1", "2", "3", "4", "-1", "-2", "+2", "0", "12", "123456789", "1234567890",
                             "5", "x", "-", "3.5", "1e2", "0x10", "3/1/mtl", "2g", "1/mtllib"};
    const char *floats[] = {"0", "1.5", "-2.25", "+1", "1e3", "0.000001", "123456789", ".5", "5.", "x", "-0",
                            "16777217", "0.1234567890", "nan", "1.17549435e-38", "-0xx", "0x1p1", "7x"};
    const char *blanks[] = {" ", "  ", "\t", " \r"};
    auto pick = [&](auto &table) { return table[rng() % (sizeof(table) / sizeof(table[0]))]; };
    TempDir dir;
    for (int round = 0; round < 300; round++) {
        std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\nvt 0 0\nvt 1 1\nvn 0 0 1\nvn 1 0 0\n";
        int lines = 1 + int(rng() % 12);
        for (int l = 0; l < lines; l++) {
            switch (rng() % 6) {
            case 0:
            case 1:
            case 2: {
                text += "f";
                int refs = 2 + int(rng() % 4);
                int form = int(rng() % 5);
                for (int r = 0; r < refs; r++) {
                    text += pick(blanks);
                    text += pick(numbers);
                    if (form == 1 || form == 2) {
                        text += std::string("/") + pick(numbers);
                    }
                    if (form == 2) {
                        text += std::string("/") + pick(numbers);
                    }
                    if (form == 3) {
                        text += std::string("//") + pick(numbers);
                    }
                    if (form == 4 && r == 1) {
                        text += "/1";  // a form that changes part-way
                    }
                }
                break;
            }
            case 3:
                text += rng() % 2 ? "v" : (rng() % 2 ? "vn" : "vt");
                for (int k = int(rng() % 4); k > 0; k--) {
                    text += std::string(pick(blanks)) + pick(floats);
                }
                break;
            case 4:
                text += pick(numbers);
                break;
            default:
                text += rng() % 2 ? "g part" : "usemtl m";
                break;
            }
            text += rng() % 8 ? "\n" : "\n\n";
        }
        std::string file = dir.write("r.obj", text);
        std::string general = readAndSay(file, 1, KEX_OBJ_GENERAL);
        ASSERT_EQ(readAndSay(file, size_t(1) << 22, KEX_OBJ_PIECES), general) << text;
        ASSERT_EQ(readAndSay(file, 5, KEX_OBJ_PIECES), general) << text;
        ASSERT_EQ(readAndSay(file, 1, KEX_OBJ_ONE_PASS), general) << text;
    }
}


// Faces of every form whose numbers run from one digit to nine, with
// leading zeros, signs and odd separators, at every distance from the
// text's end: the one-pass reading takes the usual ones by a path of its
// own and must read all as the general reading does.
TEST(ObjReader, OnePassReadsEveryReferenceAsTheGeneralReading)
{
    TempDir dir;
    std::mt19937 rng(7);
    // An index of 1 to 60 (rarely one too many) in 1 to 9 digits.
    auto number = [&](bool maybeNegative) {
        std::string digits = std::to_string(rng() % 1000 == 0 ? 61 : 1 + rng() % 60);
        size_t length = 1 + rng() % 9;
        if (digits.size() < length) {
            digits = std::string(length - digits.size(), '0') + digits;
        }
        return (maybeNegative && rng() % 5 == 0 ? "-" : "") + digits;
    };
    const char *forms[] = {"v", "v/t", "v/t/n", "v//n"};
    int read = 0;
    for (int round = 0; round < 60; round++) {
        std::string text;
        for (int i = 0; i < 60; i++) {
            text += "v 1 2 3\nvt 0.5 0.5\nvn 0 0 1\n";
        }
        int faces = 1 + int(rng() % 30);
        for (int f = 0; f < faces; f++) {
            int form = int(rng() % 4);
            int refs = 3 + int(rng() % 5);
            text += "f";
            for (int r = 0; r < refs; r++) {
                int own = rng() % 40 == 0 ? int(rng() % 4) : form;
                text += rng() % 8 == 0 ? "  " : rng() % 9 == 0 ? "\t" : " ";
                std::string ref = forms[own];
                std::string out;
                for (char c : ref) {
                    out += c == '/' ? std::string("/") : number(true);
                }
                text += out;
            }
            text += rng() % 6 == 0 ? " \r\n" : "\n";
        }
        text.resize(text.size() - size_t(rng() % 2));  // sometimes no last newline
        std::string file = dir.write("q.obj", text);
        std::string general = readAndSay(file, 1, KEX_OBJ_GENERAL);
        ASSERT_EQ(readAndSay(file, 1, KEX_OBJ_ONE_PASS), general) << text;
        read += general.substr(0, 5) != "NULL\n";
    }
    EXPECT_GT(read, 30);
}

// Entries whose numbers have every count of digits before and after the
// point, signs, exponents, odd blanks and line ends: the one-pass reading
// takes the usual ones by a path of its own and must read all as the
// general reading does, bit for bit.
TEST(ObjReader, OnePassReadsEveryNumberAsTheGeneralReading)
{
    TempDir dir;
    std::mt19937 rng(11);
    auto digits = [&](size_t n) {
        std::string d;
        for (size_t i = 0; i < n; i++) {
            d += char('0' + rng() % 10);
        }
        return d;
    };
    auto number = [&]() {
        std::string n = rng() % 3 == 0 ? "-" : rng() % 40 == 0 ? "+" : "";
        n += digits(rng() % 30 == 0 ? 0 : 1 + rng() % 9);
        if (rng() % 6 != 0) {
            n += "." + digits(rng() % 9);
        }
        if (rng() % 40 == 0) {
            n += "e" + std::to_string(int(rng() % 7) - 3);
        }
        return n;
    };
    for (int round = 0; round < 40; round++) {
        std::string text;
        for (int i = 0; i < 200; i++) {
            const char *kw[] = {"v", "vt", "vn"};
            int kind = int(rng() % 3);
            int width = kind == 1 ? 2 : 3;
            if (rng() % 20 == 0) {
                width += rng() % 2 ? 1 : -1;
            }
            text += kw[kind];
            for (int k = 0; k < width; k++) {
                text += rng() % 15 == 0 ? "  " : rng() % 30 == 0 ? "\t" : " ";
                text += number();
            }
            text += rng() % 10 == 0 ? " \n" : rng() % 10 == 0 ? "\r\n" : "\n";
        }
        text += "f 1 2 3\n";
        std::string file = dir.write("n.obj", text);
        std::string general = readAndSay(file, 1, KEX_OBJ_GENERAL);
        ASSERT_EQ(readAndSay(file, 1, KEX_OBJ_ONE_PASS), general) << text;
    }
}

// A file whose every line stands on its own, with what real files hold:
// groups met again, libraries, a missing material, relative indices, all
// four face forms, CR LF, blank and indented lines, extra numbers.
std::string regularText(int copies)
{
    std::string text = "# regular\nmtllib lib.mtl\nmtllib lib.mtl\n\n";
    for (int c = 0; c < copies; c++) {
        std::string k = std::to_string(c);
        text += "#" + std::string(c % 67, '-') + "\n";  // lines end at every place of a block
        text += "v " + k + ".5 -2.25 3e2\r\nv 0.125\t0.5 -0.0 1\n  v 1 2 3\nv 4 5 6 # four\n"
                "vt 0.5 0.25\nvt 1 1 0\nvn 0 0 1\nvn 0 1 0\n\n"
                "g part " + std::to_string(c % 3) + "\r\nusemtl a\nf 1/1/1 2/2/2 3/1/2 4/2/1\n"
                "f -1/-1/-1 -2/-2/-2 -3/-1/-2\r\n\tf -1//-1 -2//-2 -3//-1 -4//-2 -1//-1\n"
                "usemtl " + std::string(c % 2 ? "b" : "missing") + "\n"
                "g\nf -4/-1 -3/-2 -2/-1\nf -1 -2 -3 -4 +1 0002\nf 1/2/ 2/1 3/2\n";
        // face lines after face lines, ending at every place of a block
        for (int zeros : {c % 64, c * 7 % 64, c * 13 % 64}) {
            text += "f 1/1/1 2/2/2 3/1/" + std::string(size_t(zeros), '0') + "1\n";
        }
    }
    return text;
}

// The reading in pieces takes files whose lines stand alone, cut at any
// size, and gives what the general reading gives, messages included.
TEST(ObjReader, PiecesReadAsTheGeneralReading)
{
    TempDir dir;
    dir.write("lib.mtl", "newmtl a\nKd 0.1 0.2 0.3\nnewmtl b\nNs 500\n");
    std::string file = dir.write("m.obj", regularText(140));
    std::string want = readAndSay(file, 1, KEX_OBJ_GENERAL);
    ASSERT_NE(want.substr(0, 5), "NULL\n");
    ASSERT_NE(want.find("kexFindMaterial():  can't find material \"missing\"."), std::string::npos);
    for (size_t piece : {1, 2, 3, 7, 64, 1000, 4096, 1 << 20}) {
        EXPECT_EQ(readAndSay(file, piece, KEX_OBJ_PIECES_ALONE), want) << "piece " << piece;
    }
    EXPECT_EQ(readAndSay(file, 1, KEX_OBJ_ONE_PASS_ALONE), want) << "in one pass";
}

// Files the general reading must decide: lines that run on into the next,
// words after the numbers that act, refusals.  The reading in pieces
// declines them (no model, no message) and kexReadOBJ says what the
// general reading says.
TEST(ObjReader, PiecesDeclineWhatOnlyTheGeneralReadingDecides)
{
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        const char *what;
        std::string text;
        const char *refusal; /* what stderr or stdout says, or "" for a model */
    } cases[] = {
        {"vertex numbers from the next line", "v 1 2\n3\nv 0 0 0\nv 1 1 1\nf 1 2 3\n", ""},
        {"vertex swallows a face line", "v 1 2\n3 f 1 1 1\nv 0 0 0\n", "line 2: numbers run on"},
        {"face word after a short vertex line (both readings agree)",
         "v 0 0 0\nv 0 0 0\nv f 1 1\n1\nf 1/1 1/ 1 1\nvt 0 0\n", "line 5: numbers run on"},
        {"face after the numbers", tri + "v 1 2 3 f 1 2 3\n", "numbers run on"},
        {"group after the numbers", tri + "g a\nv 1 2 3 g a\nf 1 2 3\n", ""},
        {"face references on the next line", tri + "f 1 2\n3\n", ""},
        {"face reference split by a line end", tri + "f 1/1 2/\n1 3/1\nvt 0 0\n", ""},
        {"face then a keyword on its line", tri + "f 1 2 3 v 4 5 6\n", ""},
        {"reference in two words", tri + "vt 0 0\nf 1/ 1 2/1 3/1\n", ""},
        {"number words that are not references", tri + "f 1 2 3 -\n", ""},
        {"unknown token", tri + "vp 1\n", "Unknown token \"vp\""},
        {"short face", tri + "f 1 2\n", "face with fewer than three vertices"},
        {"index out of range", tri + "f 1 2 4\n", "vertex index 4 out of range"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        std::string file = dir.write("d.obj", c.text);
        EXPECT_EQ(readAndSay(file, 1 << 20, KEX_OBJ_PIECES_ALONE), "NULL\nstdout: stderr: ") << c.what;
        EXPECT_EQ(readAndSay(file, 1, KEX_OBJ_ONE_PASS_ALONE), "NULL\nstdout: stderr: ") << c.what << " (one pass)";
        std::string general = readAndSay(file, 1, KEX_OBJ_GENERAL);
        EXPECT_EQ(readAndSay(file, 1 << 20, KEX_OBJ_PIECES), general) << c.what;
        EXPECT_EQ(readAndSay(file, 3, KEX_OBJ_PIECES), general) << c.what;
        EXPECT_EQ(readAndSay(file, 1, KEX_OBJ_ONE_PASS), general) << c.what << " (one pass)";
        if (c.refusal[0] != '\0') {
            EXPECT_EQ(general.substr(0, 5), "NULL\n") << c.what;
            EXPECT_NE(general.find(c.refusal), std::string::npos) << c.what << ": " << general;
        } else {
            EXPECT_NE(general.substr(0, 5), "NULL\n") << c.what << ": " << general;
        }
    }
}

// A file that cannot be mapped (a pipe) is read whole and gives the same
// model and messages, in pieces as by the general reading.
TEST(ObjReader, PipeReadsAsAFile)
{
    TempDir dir;
    dir.write("lib.mtl", "newmtl a\nKd 0.1 0.2 0.3\nnewmtl b\nNs 500\n");
    std::string text = regularText(30) + "v 1 2\n3\n";  // and a line that runs on
    std::string want = readAndSay(dir.write("m.obj", text), 64, KEX_OBJ_PIECES);
    ASSERT_NE(want.substr(0, 5), "NULL\n");
    std::string fifo = dir.path + "/p.obj";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (KEXobjReading reading : {KEX_OBJ_PIECES, KEX_OBJ_GENERAL}) {
        std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
        std::string got = readAndSay(fifo, 64, reading);
        writer.join();
        size_t at;
        while ((at = got.find(fifo)) != std::string::npos) {
            got.replace(at, fifo.size(), dir.path + "/m.obj");
        }
        EXPECT_EQ(got, want) << "reading " << reading;
    }
}

// A child process of this program (see childRead below) reads a file with
// RUVEX_THREADS set; the pool reads the variable once per process.
std::string readInChild(const std::string &file, size_t piece, int threads, const std::string &scratch)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) {
        return "no /proc/self/exe";
    }
    self[n] = '\0';
    std::string out = scratch + "/child.out", err = scratch + "/child.err";
    std::string command = "RUVEX_THREADS=" + std::to_string(threads) + " KEX_OBJ_CHILD_READ='" + file +
        "' KEX_OBJ_CHILD_PIECE=" + std::to_string(piece) + " '" + self + "' >'" + out + "' 2>'" + err + "'";
    if (system(command.c_str()) != 0) {
        return "child failed";
    }
    std::ifstream o(out), e(err);
    std::stringstream text;
    text << o.rdbuf() << "stderr: " << e.rdbuf();
    return text.str();
}

// A digest of everything a model holds, for models too large to print.
std::string digest(const KEXmodel *m)
{
    uint64_t h = 1469598103934665603ULL;
    auto bytes = [&](const void *p, size_t n) {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; p != nullptr && i < n; i++) {
            h = (h ^ b[i]) * 1099511628211ULL;
        }
    };
    GLuint counts[4] = {m->numvertices, m->numnormals, m->numtexcoords, m->numtriangles};
    bytes(counts, sizeof counts);
    bytes(m->vertices, 12 * (size_t(m->numvertices) + 1));
    bytes(m->normals, m->normals ? 12 * (size_t(m->numnormals) + 1) : 0);
    bytes(m->texcoords, m->texcoords ? 8 * (size_t(m->numtexcoords) + 1) : 0);
    bytes(m->triangles, sizeof(KEXtriangle) * m->numtriangles);
    for (const KEXgroup *g = m->groups; g != nullptr; g = g->next) {
        bytes(g->name, strlen(g->name));
        bytes(&g->material, sizeof g->material);
        bytes(g->triangles, sizeof(GLuint) * g->numtriangles);
    }
    char text[64];
    snprintf(text, sizeof text, "%u triangles, digest %016llx\n", m->numtriangles, (unsigned long long) h);
    return text;
}

// A grid of n x n vertices in the full form, its rows of faces in two
// groups by turns: about 120 n^2 bytes.
std::string gridText(int n)
{
    std::string text;
    text.reserve(size_t(n) * n * 180);
    char line[96];
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            snprintf(line, sizeof line, "v %.4f %.4f %.4f\nvt %.4f %.4f\nvn 0 0.6 0.8\n", i * 0.01, j * 0.01,
                     (i * 7 + j) % 13 * 0.001, i / double(n), j / double(n));
            text += line;
        }
    }
    for (int j = 0; j + 1 < n; j++) {
        text += j % 2 == 0 ? "g even\n" : "g odd\n";
        for (int i = 0; i + 1 < n; i++) {
            int a = j * n + i + 1, b = a + 1, c = a + n + 1, d = a + n;
            snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c, d, d, d);
            text += line;
        }
    }
    return text;
}

// A child process of this program reads a file (see childRead below) with
// RUVEX_THREADS set, and limits as given in the environment; its output.
std::string readInLimitedChild(const std::string &file, size_t piece, int threads, const std::string &scratch,
                               const std::string &limits)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) {
        return "no /proc/self/exe";
    }
    self[n] = '\0';
    std::string out = scratch + "/child.out";
    std::string command = limits + " RUVEX_THREADS=" + std::to_string(threads) + " KEX_OBJ_CHILD_READ='" + file +
        "' KEX_OBJ_CHILD_PIECE=" + std::to_string(piece) + " KEX_OBJ_CHILD_DIGEST=1 '" + self + "' >'" + out +
        "' 2>&1";
    if (system(command.c_str()) != 0) {
        return "child failed";
    }
    std::ifstream o(out);
    std::stringstream text;
    text << o.rdbuf();
    return text.str();
}

// A read that fits in the address space on one thread fits on sixteen:
// the workers take no heap of their own.  The limit is the address space
// the child has before the read plus the file, twice its arrays, 64 MiB
// and 8 MiB (a stack) for each of 16 threads.
TEST(ObjReader, SameReadOnOneAndManyThreadsUnderAnAddressSpaceLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory takes terabytes of address space";
#endif
    TempDir dir;
    std::string text = gridText(800);
    std::string file = dir.write("grid.obj", text);
    size_t arrays = size_t(800) * 800 * (12 + 12 + 8) + size_t(799) * 799 * 2 * (sizeof(KEXtriangle) + 4);
    size_t extra = (text.size() + 2 * arrays + (size_t(64) << 20) + 16 * (size_t(8) << 20)) >> 20;
    std::string limit = "KEX_OBJ_CHILD_AS_MIB=" + std::to_string(extra);
    std::string one = readInLimitedChild(file, 1 << 20, 1, dir.path, limit);
    EXPECT_NE(one.find("1276802 triangles, digest"), std::string::npos) << one;
    for (int threads : {4, 16}) {
        EXPECT_EQ(readInLimitedChild(file, 1 << 20, threads, dir.path, limit), one) << threads << " threads";
    }
}

// Cutting a file into pieces costs its size, however long its lines: a
// 24 MB comment line in pieces of 1 KiB read within a few seconds of
// processor time (the child is stopped at 20), the same on 1 and 4 threads.
TEST(ObjReader, OneLongLineReadInLinearTime)
{
    TempDir dir;
    std::string text = "v 0 0 0\nv 1 0 0\n# " + std::string(size_t(24) << 20, 'x') + "\nv 0 1 0\nf 1 2 3\n";
    std::string file = dir.write("long.obj", text);
    std::string one = readInLimitedChild(file, 1024, 1, dir.path, "KEX_OBJ_CHILD_CPU=20");
    EXPECT_NE(one.find("1 triangles, digest"), std::string::npos) << one;
    EXPECT_EQ(readInLimitedChild(file, 1024, 4, dir.path, "KEX_OBJ_CHILD_CPU=20"), one);
}

// One thread lets go of a large file's pages as it reads, one long
// comment line included: a 96 MiB line never holds more than a few
// stretches of the file resident.
TEST(ObjReader, OneThreadKeepsALongLineFromBeingResidentWhole)
{
    TempDir dir;
    std::string text = "v 0 0 0\nv 1 0 0\n# " + std::string(size_t(96) << 20, 'x') + "\nv 0 1 0\nf 1 2 3\n";
    std::string file = dir.write("long.obj", text);
    text.clear();
    text.shrink_to_fit();
    std::string out = readInLimitedChild(file, 0, 1, dir.path, "KEX_OBJ_CHILD_GROWTH=1");
    unsigned long kib = 0;
    ASSERT_EQ(sscanf(out.c_str(), "growth %lu", &kib), 1) << out;
    EXPECT_LT(kib, 48ul << 10) << "KiB of peak resident memory the read added";
}

// The same model and the same messages on one thread and on four.
TEST(ObjReader, SameReadOnOneAndOnFourThreads)
{
    TempDir dir;
    dir.write("lib.mtl", "newmtl a\nKd 0.1 0.2 0.3\nnewmtl b\nNs 500\n");
    struct Input {
        std::string name, text;
        size_t piece;
    } inputs[] = {
        {"regular.obj", regularText(400), 4096},
        {"regular_big_pieces.obj", regularText(4000), 1 << 20},
        {"runs_on.obj", regularText(50) + "v 1 2\n3\n" + regularText(50), 4096},
        {"refused.obj", regularText(50) + "f 1 2 99999\n" + regularText(50), 4096},
    };
    for (const Input &in : inputs) {
        std::string file = dir.write(in.name, in.text);
        std::string one = readInChild(file, in.piece, 1, dir.path);
        std::string four = readInChild(file, in.piece, 4, dir.path);
        EXPECT_GT(one.size(), 100u) << in.name << ": " << one;
        EXPECT_EQ(one, four) << in.name;
    }
}

// Bytes of address space this process holds.
rlim_t addressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "VmSize:") == 0) {
            return rlim_t(strtoull(line.c_str() + 7, nullptr, 10)) << 10;
        }
    }
    return 0;
}

// The child's side: read the file named by the environment, print the
// model and let the messages go where they go, then end before the tests.
struct ChildRead {
    ChildRead()
    {
        const char *file = getenv("KEX_OBJ_CHILD_READ");
        const char *piece = getenv("KEX_OBJ_CHILD_PIECE");
        if (file == nullptr || piece == nullptr) {
            return;
        }
        if (const char *mib = getenv("KEX_OBJ_CHILD_AS_MIB")) {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = addressSpace() + (rlim_t(strtoul(mib, nullptr, 10)) << 20);
            setrlimit(RLIMIT_AS, &limit);
        }
        if (const char *cpu = getenv("KEX_OBJ_CHILD_CPU")) {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = rlim_t(strtoul(cpu, nullptr, 10));
            setrlimit(RLIMIT_CPU, &limit);
        }
        if (getenv("KEX_OBJ_CHILD_GROWTH") != nullptr) {
            // kexReadOBJ itself (one pass on one thread): the peak
            // resident memory it adds, in KiB.
            struct rusage before, after;
            getrusage(RUSAGE_SELF, &before);
            KEXmodel *m = kexReadOBJ(const_cast<char *>(file));
            getrusage(RUSAGE_SELF, &after);
            printf("growth %ld %s\n", after.ru_maxrss - before.ru_maxrss, m != nullptr ? "read" : "NULL");
            fflush(stdout);
            _exit(0);
        }
        KEXmodel *m = kexReadOBJBlocks(file, strtoul(piece, nullptr, 10));
        fflush(stderr);
        if (getenv("KEX_OBJ_CHILD_DIGEST") != nullptr) {
            printf("%s", m != nullptr ? digest(m).c_str() : "NULL\n");
        } else {
            printf("%s", m != nullptr ? dump(m).c_str() : "NULL\n");
        }
        fflush(stdout);
        kexDeleteModel(m);
        _exit(0);
    }
} childRead;

}  // namespace
