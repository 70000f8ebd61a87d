// The SAB and POF readers and writers: record formats, messages, byte
// layouts and the refusals that keep a bad file or model from reaching
// outside an array.

#include "kex.h"
#include "model_formats.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

using Bytes = std::vector<unsigned char>;

// Holds a triangle's three vertex numbers, counted from 1. Equality compares corner by corner, so
// (1, 2, 3) and (2, 3, 1) differ: a reader or writer that rotates a triangle or flips its winding
// fails the tests.
struct Tri {
    GLuint a, b, c;
    bool operator==(const Tri &o) const { return a == o.a && b == o.b && c == o.c; }
};

// gtest finds this by argument-dependent lookup and uses it to print triangles when a comparison
// fails; without it a failure would show raw bytes.
std::ostream &operator<<(std::ostream &os, const Tri &t)
{
    return os << "(" << t.a << ", " << t.b << ", " << t.c << ")";
}

// A scratch directory removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/sabpof-XXXXXX";
        path = mkdtemp(pattern);
    }
    // Runs even when an ASSERT_ macro returns early from a test body, so a failed test leaves no
    // directory behind.
    ~TempDir() { (void)system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string &name) const { return path + "/" + name; }
    std::string path;
};

void writeFile(const std::string &path, const std::string &contents)
{
    // Opening truncates an existing file, which lets the POF refusal test restore its "keep me"
    // contents before each case. Binary mode keeps CR, LF and NUL bytes as given.
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // Inserting an empty or unopened file's buffer adds nothing, so both come back as an empty
    // string; tests that must tell them apart check the writer's status first.
    s << in.rdbuf();
    return s.str();
}

// Converts to unsigned bytes so that values from 0x80 up compare equal to the byte tables below.
Bytes bytesOf(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}


// A model of the given vertices whose groups, created in the order given
// (so listed in reverse), hold the given triangles.
KEXmodel *makeModel(const std::vector<float> &xyz,
                    const std::vector<std::pair<std::string, std::vector<Tri>>> &groups)
{
    KEXmodel *model = kexNewModel("made");
    // The coordinates must come in whole triples: the allocation below is sized from this
    // rounded-down count, while the copy loop takes each float it is given.
    GLuint nv = static_cast<GLuint>(xyz.size() / 3);
    model->numvertices = nv;
    // Vertices are numbered from 1, so one zeroed slot precedes them: vertex 1 occupies floats 3
    // to 5. The extra slot also keeps the allocation non-empty for a model without vertices.
    model->vertices = static_cast<GLfloat *>(calloc(3 * (nv + 1), sizeof(GLfloat)));
    for (size_t i = 0; i < xyz.size(); i++) {
        model->vertices[3 + i] = xyz[i];
    }
    // All groups share one triangle array, so their sizes are added up before it is allocated.
    GLuint nt = 0;
    for (const auto &g : groups) {
        nt += static_cast<GLuint>(g.second.size());
    }
    model->numtriangles = nt;
    model->triangles = static_cast<KEXtriangle *>(calloc(nt + 1, sizeof(KEXtriangle)));
    // Runs on across groups and is not reset, because a group lists triangles by their position in
    // the model-wide array, counted from 0. With groups of one and two triangles, the first lists
    // 0 and the second lists 1 and 2.
    GLuint t = 0;
    for (const auto &g : groups) {
        KEXgroup *group = kexAddGroup(model, const_cast<char *>(g.first.c_str()));
        group->numtriangles = static_cast<GLuint>(g.second.size());
        group->triangles = static_cast<GLuint *>(calloc(g.second.size() + 1, sizeof(GLuint)));
        for (size_t i = 0; i < g.second.size(); i++, t++) {
            model->triangles[t].vindices[0] = g.second[i].a;
            model->triangles[t].vindices[1] = g.second[i].b;
            model->triangles[t].vindices[2] = g.second[i].c;
            group->triangles[i] = t;
        }
    }
    return model;
}

// Reads the model's triangle array and ignores the group lists, so the result shows the order in
// which a reader stored the triangles.
std::vector<Tri> trianglesOf(const KEXmodel *model)
{
    std::vector<Tri> r;
    for (GLuint t = 0; t < model->numtriangles; t++) {
        const GLuint *v = model->triangles[t].vindices;
        r.push_back({v[0], v[1], v[2]});
    }
    return r;
}

// Skips the unused slot 0. For three vertices the range is floats 3 to 11, nine values.
std::vector<float> verticesOf(const KEXmodel *model)
{
    return std::vector<float>(model->vertices + 3, model->vertices + 3 * (model->numvertices + 1));
}

// What every reader promises about a model it built from SAB or POF:
// one group "default" listing triangles 0 .. T-1, and nothing else.
void expectPlainModel(const KEXmodel *model)
{
    // The ASSERT_ macros return from this helper only, not from the test that called it. They
    // guard the dereferences below, but a caller still goes on after a failure here.
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->numgroups, 1u);
    ASSERT_NE(model->groups, nullptr);
    EXPECT_STREQ(model->groups->name, "default");
    EXPECT_EQ(model->groups->numtriangles, model->numtriangles);
    for (GLuint t = 0; t < model->numtriangles; t++) {
        EXPECT_EQ(model->groups->triangles[t], t);
        const KEXtriangle &tri = model->triangles[t];
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(tri.nindices[c], 0u);
            EXPECT_EQ(tri.tindices[c], 0u);
            // Vertex numbers run from 1 to numvertices inclusive; 0 would select the unused slot
            // in front of the first vertex.
            EXPECT_GE(tri.vindices[c], 1u);
            EXPECT_LE(tri.vindices[c], model->numvertices);
        }
        EXPECT_EQ(tri.findex, 0u);
    }
    EXPECT_EQ(model->numnormals, 0u);
    EXPECT_EQ(model->normals, nullptr);
    EXPECT_EQ(model->numtexcoords, 0u);
    EXPECT_EQ(model->texcoords, nullptr);
    EXPECT_EQ(model->nummaterials, 0u);
    EXPECT_EQ(model->materials, nullptr);
}

// Parses from memory; "test.sab" is only a name and no such file is opened. Passing the length
// explicitly lets text with an embedded NUL reach the parser whole.
KEXmodel *parseSAB(const std::string &text)
{
    return kexParseSAB(text.data(), text.size(), "test.sab");
}

// Like parseSAB, reads from memory. The name given here becomes the model's pathname and appears
// in the expected refusal messages.
KEXmodel *parsePOF(const Bytes &data)
{
    return kexParsePOF(data.data(), data.size(), "test.pof");
}

// --- SAB reading -------------------------------------------------------------

TEST(SabRead, WorkedExampleGivesOneTriangleInDefault) {
    TempDir dir;
    std::string path = dir.file("tri.sab");
    // The header gives 3 vertices and 1 polygon. A vertex record is its number and three
    // coordinates; the polygon record is its number, its corner count and then its corners.
    writeFile(path, "3 1\n1 0.0 0.0 0.0\n2 1.0 0.0 0.0\n3 0.0 1.0 0.5\n1 3 1 2 3\n");
    KEXmodel *model = kexReadSAB(const_cast<char *>(path.c_str()));
    expectPlainModel(model);
    EXPECT_STREQ(model->pathname, path.c_str());
    EXPECT_EQ(model->numvertices, 3u);
    // The parentheses around the expected vector are needed: the preprocessor would otherwise
    // split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(verticesOf(model), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0.5f}));
    EXPECT_EQ(trianglesOf(model), (std::vector<Tri>{{1, 2, 3}}));
    kexDeleteModel(model);
}

// Polygons become fans around their first corner, in file order.
TEST(SabRead, PolygonsBecomeFans) {
    KEXmodel *model = parseSAB("5 3\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 2 0\n"
                               "1 5 1 2 3 4 5\n2 3 5 4 3\n3 4 2 4 1 3\n");
    expectPlainModel(model);
    // A polygon of n corners gives n - 2 triangles, here 3 + 1 + 2 = 6. Polygon 3 has corners 2 4
    // 1 3, so its fan is (2, 4, 1) and (2, 1, 3), each starting at vertex 2.
    EXPECT_EQ(trianglesOf(model), (std::vector<Tri>{
        {1, 2, 3}, {1, 3, 4}, {1, 4, 5}, {5, 4, 3}, {2, 4, 1}, {2, 1, 3}}));
    kexDeleteModel(model);
}

// Blanks and line ends are interchangeable; CR LF, tabs, signs, exponents
// and a last line without a newline all read.
TEST(SabRead, RecordsAreWhitespaceSeparatedNumbers) {
    // The header is split over two lines, vertices 1 and 2 share a line, and vertex 3 and the
    // polygon are spread over several. The value -1.5e1 must read as -15 and .25 needs no leading
    // zero.
    KEXmodel *model = parseSAB("3\r\n1\r\n1 -1.5e1\t+2 .25 2 0 0 0\n3\n0 0 7\n\n1\n3 3\n2\n1");
    expectPlainModel(model);
    EXPECT_EQ(verticesOf(model), (std::vector<float>{-15, 2, 0.25f, 0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(trianglesOf(model), (std::vector<Tri>{{3, 2, 1}}));
    kexDeleteModel(model);
}

// Zero counts are valid input, unlike the empty text refused below, and the model still gets its
// "default" group with nothing listed in it.
TEST(SabRead, EmptyModel) {
    KEXmodel *model = parseSAB("0 0\n");
    expectPlainModel(model);
    EXPECT_EQ(model->numvertices, 0u);
    EXPECT_EQ(model->numtriangles, 0u);
    kexDeleteModel(model);
}

// Every fault the first pass finds: its message on standard output, line
// numbers counting one record per line, and no model.
TEST(SabRead, FirstPassFaults) {
    const std::string verts = "3 1\n1 0 0 0\n2 0 0 0\n3 0 0 0\n";
    // Kept as an array because building a std::string from the bare literal would stop at the
    // embedded NUL. The table uses sizeof minus 1, which drops only the terminator.
    const char nulText[] = "3 1\n1 0 0 0\n2 0 0 0\n3 0 0 0\n1 3 1 2\0 3\n";
    const struct {
        const char *what;
        std::string text;
        const char *message;
    } cases[] = {
        {"empty file", "", "kexFirstPass(): Cannot read header\n"},
        {"one count", "3\n", "kexFirstPass(): Cannot read header\n"},
        {"not a number", "three 1\n", "kexFirstPass(): Cannot read header\n"},
        {"negative vertex count", "-1 0\n", "kexFirstPass(): Cannot read header\n"},
        {"negative polygon count", "0 -2\n", "kexFirstPass(): Cannot read header\n"},
        {"count beyond int", "4294967299 0\n", "kexFirstPass(): Cannot read header\n"},
        {"vertex 3 where 2 is expected", "3 1\n1 0 0 0\n3 0 0 0\n2 0 0 0\n1 3 1 2 3\n",
         "kexFirstPass (Line 3): Inconsistent number of vertices\n"},
        {"vertex numbered 0", "1 0\n0 0 0 0\n",
         "kexFirstPass (Line 2): Inconsistent number of vertices\n"},
        {"vertex short of a coordinate", "2 0\n1 0 0 0\n2 0 0\n",
         "kexFirstPass (Line 3): Inconsistent number of vertices\n"},
        {"fewer vertices than counted", "4 0\n1 0 0 0\n2 0 0 0\n",
         "kexFirstPass (Line 4): Inconsistent number of vertices\n"},
        {"polygon with two corners", verts + "1 2 1 2\n",
         "kexFirstPass (Line 5): Inconsistent number of polygons\n"},
        {"corner 0", verts + "1 3 0 1 2\n",
         "kexFirstPass (Line 5): Inconsistent number of polygons\n"},
        {"corner beyond the vertices", verts + "1 3 1 2 4\n",
         "kexFirstPass (Line 5): Inconsistent number of polygons\n"},
        {"negative corner", verts + "1 3 1 -2 3\n",
         "kexFirstPass (Line 5): Inconsistent number of polygons\n"},
        {"corner beyond int", verts + "1 3 1 2 4294967297\n",
         "kexFirstPass (Line 5): Inconsistent number of polygons\n"},
        {"polygon 2 where 1 is expected", verts + "2 3 1 2 3\n",
         "kexFirstPass (Line 5): Inconsistent number of polygons\n"},
        {"polygon short of corners", verts + "1 4 1 2 3\n",
         "kexFirstPass (Line 5): Inconsistent number of polygons\n"},
        {"fewer polygons than counted", "3 3\n1 0 0 0\n2 0 0 0\n3 0 0 0\n1 3 1 2 3\n2 3 3 2 1\n",
         "kexFirstPass (Line 7): Inconsistent number of polygons\n"},
        {"huge corner count", verts + "1 2147483647 1 2 3\n",
         "kexFirstPass (Line 5): Inconsistent number of polygons\n"},
        {"bytes after a NUL", std::string(nulText, sizeof(nulText) - 1),
         "kexFirstPass (Line 5): Inconsistent number of polygons\n"},
    };
    for (const auto &c : cases) {
        CaptureStdout();
        KEXmodel *model = parseSAB(c.text);
        // Capture ends before the expectations run, so that gtest's own failure output is not
        // swallowed along with the parser's message.
        std::string out = GetCapturedStdout();
        EXPECT_EQ(model, nullptr) << c.what;
        EXPECT_EQ(out, c.message) << c.what;
        kexDeleteModel(model);
    }
}

TEST(SabRead, MissingFile) {
    TempDir dir;
    std::string path = dir.file("absent.sab");
    // A file that can't be opened is reported on standard error, whereas the first-pass faults
    // above go to standard output.
    CaptureStderr();
    KEXmodel *model = kexReadSAB(const_cast<char *>(path.c_str()));
    EXPECT_EQ(GetCapturedStderr(), "kexReadSAB() failed: can't open data file \"" + path + "\".\n");
    EXPECT_EQ(model, nullptr);
}

// --- SAB writing ---------------------------------------------------------------

TEST(SabWrite, RecordFormats) {
    TempDir dir;
    std::string path = dir.file("out.sab");
    // The values probe the number format. Both large ones are exact in a float, so their digits
    // are predictable, while 1e-8 is too small for seven decimals and must print as zero.
    KEXmodel *model = makeModel({1, 2, 3, -0.5f, 123456.75f, 0, 1e-8f, -1234567.125f, 2},
                                {{"default", {{1, 2, 3}, {3, 2, 1}}}});
    ASSERT_EQ(kexWriteSAB(model, const_cast<char *>(path.c_str())), KEX_WRITE_OK);
    // Each coordinate follows a blank and is padded to 15 characters. The number -1234567.1250000
    // needs 16, so it widens its column instead of being cut, and the blank still separates it
    // from its neighbour.
    EXPECT_EQ(readFile(path),
              "3 2\n"
              "     1       1.0000000       2.0000000       3.0000000\n"
              "     2      -0.5000000  123456.7500000       0.0000000\n"
              "     3       0.0000000 -1234567.1250000       2.0000000\n"
              "1 3 1 2 3\n"
              "2 3 3 2 1\n");
    kexDeleteModel(model);
}

// The records follow the group list (newest group first), numbered from 1;
// reading them back gives the same vertices and the triangles in that
// order, all in "default".
TEST(SabWrite, GroupsAreWalkedInListOrder) {
    TempDir dir;
    std::string path = dir.file("groups.sab");
    KEXmodel *model = makeModel({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0},
                                {{"default", {{1, 2, 3}}}, {"a", {{1, 3, 4}, {4, 3, 2}}}, {"b", {{2, 4, 1}}}});
    ASSERT_EQ(kexWriteSAB(model, const_cast<char *>(path.c_str())), KEX_WRITE_OK);
    KEXmodel *back = kexReadSAB(const_cast<char *>(path.c_str()));
    expectPlainModel(back);
    // An exact comparison works because the coordinates are all 0 or 1, which seven decimals
    // represent without loss.
    EXPECT_EQ(verticesOf(back), verticesOf(model));
    // Created as default, a, b, the groups are listed as b, a, default. The single triangle of b
    // therefore comes first and that of default last.
    EXPECT_EQ(trianglesOf(back), (std::vector<Tri>{{2, 4, 1}, {1, 3, 4}, {4, 3, 2}, {1, 2, 3}}));
    kexDeleteModel(back);
    kexDeleteModel(model);
}

// A group list set from a script may name a triangle twice or name none:
// the header counts the records actually written.
TEST(SabWrite, HeaderCountsTheRecordsWritten) {
    TempDir dir;
    std::string path = dir.file("lists.sab");
    KEXmodel *model = makeModel({0, 0, 0, 1, 0, 0, 1, 1, 0}, {{"default", {{1, 2, 3}, {3, 2, 1}}}});
    KEXgroup *g = model->groups;
    // The model has only triangles 0 and 1. Overwriting this entry also leaves triangle 1, (3, 2,
    // 1), in no group, so it must not be written.
    g->triangles[1] = 7;  // names no triangle
    KEXgroup *extra = kexAddGroup(model, const_cast<char *>("again"));
    extra->numtriangles = 1;
    extra->triangles = static_cast<GLuint *>(calloc(1, sizeof(GLuint)));  // triangle 0 again
    ASSERT_EQ(kexWriteSAB(model, const_cast<char *>(path.c_str())), KEX_WRITE_OK);
    std::string text = readFile(path);
    // The lists hold three entries: 0 from "again", then 0 and 7 from "default". Skipping 7 leaves
    // two records, and the header has to say 2, not 3. The repeated triangle is written twice
    // under successive numbers.
    EXPECT_EQ(text.substr(0, text.find('\n')), "3 2");
    EXPECT_NE(text.find("\n1 3 1 2 3\n2 3 1 2 3\n"), std::string::npos) << text;
    kexDeleteModel(model);
}

TEST(SabWrite, Failures) {
    KEXmodel *model = makeModel({0, 0, 0, 1, 0, 0, 1, 1, 0}, {{"default", {{1, 2, 3}}}});
    CaptureStderr();
    int status = kexWriteSAB(model, const_cast<char *>("/nonexistent/dir/out.sab"));
    EXPECT_EQ(GetCapturedStderr(),
              "kexWriteSAB() failed: can't open file \"/nonexistent/dir/out.sab\" to write.\n");
    EXPECT_EQ(status, KEX_WRITE_OBJ_FAILED);
    // On Linux this device opens normally but fails each write with "No space left on device".
    // Output this small may sit in a buffer until it is flushed or closed, so the test also covers
    // errors that surface only then. It is skipped where the device is absent.
    if (access("/dev/full", W_OK) == 0) {
        CaptureStderr();
        status = kexWriteSAB(model, const_cast<char *>("/dev/full"));
        EXPECT_EQ(GetCapturedStderr(), "kexWriteSAB() failed: error writing \"/dev/full\": No space left on device.\n");
        EXPECT_EQ(status, KEX_WRITE_IO_FAILED);
    }
    kexDeleteModel(model);
}

// --- POF ---------------------------------------------------------------------

const Bytes emptyPof = {0x69, 0x25, 0xCD, 0x72, 0, 0, 0, 0, 0xB2, 0x34, 0xCD, 0x72};

// Three vertices (1, 2, 3), (0, 0, 0), (-2, 0.5, 0) and the triangle (1, 2, 3).
const Bytes trianglePof = {
    0x69, 0x25, 0xCD, 0x72, 3, 0, 1, 0,
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF,
    0xB2, 0x34, 0xCD, 0x72,
};

// The same file as a big-endian host writes it.
Bytes bigEndian(const Bytes &little)
{
    // Reverses each multi-byte field in place and leaves the order of the fields alone. The input
    // must be a complete little-endian file, since the offsets are computed from its counts.
    Bytes big = little;
    auto swap = [&](size_t at, size_t n) {
        for (size_t i = 0; i < n / 2; i++) {
            std::swap(big[at + i], big[at + n - 1 - i]);
        }
    };
    // Taken from the untouched input, low byte first, so the result depends neither on the swaps
    // below nor on the byte order of the host running the test.
    size_t nv = little[4] | little[5] << 8, nt = little[6] | little[7] << 8;
    swap(0, 4);
    swap(4, 2);
    swap(6, 2);
    for (size_t i = 0; i < 3 * nv; i++) {
        swap(8 + 4 * i, 4);
    }
    // A triangle record is 8 bytes: three 2-byte indices and a final pair. Only the indices are
    // swapped, because that pair is 0xFF 0xFF and reads the same either way.
    for (size_t k = 0; k < nt; k++) {
        for (size_t c = 0; c < 3; c++) {
            swap(8 + 12 * nv + 8 * k + 2 * c, 2);
        }
    }
    // For three vertices and one triangle the end marker starts at 8 + 36 + 8 = 52.
    swap(8 + 12 * nv + 8 * nt, 4);
    return big;
}

Bytes writePOF(KEXmodel *model, const TempDir &dir)
{
    std::string path = dir.file("out.pof");
    // EXPECT_ is used because ASSERT_ expands to a plain return, which does not compile in a
    // function that returns a value.
    EXPECT_EQ(kexWritePOF(model, const_cast<char *>(path.c_str())), KEX_WRITE_OK);
    return bytesOf(readFile(path));
}

// The twelve bytes are the 4-byte magic number, two 2-byte counts of zero and the 4-byte end
// marker.
TEST(PofWrite, EmptyModelIsTwelveBytes) {
    TempDir dir;
    KEXmodel *model = kexNewModel("empty");
    EXPECT_EQ(writePOF(model, dir), emptyPof);
    kexDeleteModel(model);
}

TEST(PofWrite, OneTriangleIs56Bytes) {
    TempDir dir;
    KEXmodel *model = makeModel({1, 2, 3, 0, 0, 0, -2, 0.5f, 0}, {{"default", {{1, 2, 3}}}});
    // The size is 8 + 3 * 12 + 8 + 4 = 56. Indices in the file count from 0, so triangle (1, 2, 3)
    // is stored as 0, 1, 2, and the reader must add the 1 back.
    EXPECT_EQ(writePOF(model, dir), trianglePof);
    kexDeleteModel(model);
}

TEST(PofRead, OneTriangle) {
    KEXmodel *model = parsePOF(trianglePof);
    expectPlainModel(model);
    EXPECT_STREQ(model->pathname, "test.pof");
    EXPECT_EQ(verticesOf(model), (std::vector<float>{1, 2, 3, 0, 0, 0, -2, 0.5f, 0}));
    EXPECT_EQ(trianglesOf(model), (std::vector<Tri>{{1, 2, 3}}));
    kexDeleteModel(model);

    model = parsePOF(emptyPof);
    expectPlainModel(model);
    EXPECT_EQ(model->numvertices, 0u);
    EXPECT_EQ(model->numtriangles, 0u);
    kexDeleteModel(model);
}

// Files that read: the big-endian form (by its magic number), and files
// whose end marker is damaged, missing, or followed by more bytes.
TEST(PofRead, AcceptedVariants) {
    Bytes damaged = trianglePof;
    // Byte 53 is the second byte of the end marker, which occupies bytes 52 to 55.
    damaged[53] = 0;
    Bytes cut(trianglePof.begin(), trianglePof.end() - 4);
    Bytes longer = trianglePof;
    longer.insert(longer.end(), {1, 2, 3});
    const struct {
        const char *what;
        Bytes data;
    } cases[] = {
        {"big-endian", bigEndian(trianglePof)},
        {"damaged end marker", damaged},
        {"no end marker", cut},
        {"bytes after the end marker", longer},
    };
    for (const auto &c : cases) {
        KEXmodel *model = parsePOF(c.data);
        expectPlainModel(model);
        // Needed because a failed assertion in expectPlainModel does not stop this loop. It also
        // names the failing case, which the helper can't do, and lets the remaining cases run.
        if (model == nullptr) {
            ADD_FAILURE() << c.what;
            continue;
        }
        EXPECT_EQ(verticesOf(model), (std::vector<float>{1, 2, 3, 0, 0, 0, -2, 0.5f, 0})) << c.what;
        EXPECT_EQ(trianglesOf(model), (std::vector<Tri>{{1, 2, 3}})) << c.what;
        kexDeleteModel(model);
    }
}

// Files refused with their message on standard error and no model.
TEST(PofRead, Refusals) {
    Bytes badMagic = trianglePof;
    badMagic[0] = 0x68;
    Bytes badIndex = trianglePof;
    // The indices occupy bytes 44 to 49, so this is the low byte of the third one. A stored 3
    // means vertex 4, the first value out of range for three vertices.
    badIndex[48] = 3;  // corner 2 names vertex 4 of 3
    Bytes bigBadIndex = bigEndian(trianglePof);
    // Bytes 44 and 45 become 0x00 0xFF, which is 255 in big-endian order and so vertex 256.
    // Without the swap it would read as 0xFF00, so the number in the message shows that the range
    // check sees the converted index.
    bigBadIndex[45] = 0xFF;  // corner 0 names vertex 256 of 3
    Bytes moreTriangles = trianglePof;
    // Two triangles need 8 + 36 + 16 = 60 bytes, more than the 56 present even if the end marker
    // were taken for data.
    moreTriangles[6] = 2;
    const std::string shortMessage = "kexReadPOF() failed: \"test.pof\" is shorter than its counts require.\n";
    const std::string magicMessage = "kexReadPOF() failed: Magic header of \"test.pof\" incorrect.\n";
    // The cuts fall one byte before a section ends: 7 of the 8 header bytes, 43 of the 44 up to
    // the last vertex, 51 of the 52 up to the last triangle. With fewer than 4 bytes the magic
    // number itself is refused; from 4 on, the file counts as too short.
    const struct {
        const char *what;
        Bytes data;
        std::string message;
    } cases[] = {
        {"empty file", {}, magicMessage},
        {"three bytes", Bytes(trianglePof.begin(), trianglePof.begin() + 3), magicMessage},
        {"wrong magic", badMagic, magicMessage},
        {"OBJ text", bytesOf("v 0 0 0\n"), magicMessage},
        {"magic only", Bytes(trianglePof.begin(), trianglePof.begin() + 4), shortMessage},
        {"cut in the counts", Bytes(trianglePof.begin(), trianglePof.begin() + 7), shortMessage},
        {"cut in the vertices", Bytes(trianglePof.begin(), trianglePof.begin() + 43), shortMessage},
        {"cut in the triangles", Bytes(trianglePof.begin(), trianglePof.begin() + 51), shortMessage},
        {"more triangles than the file holds", moreTriangles, shortMessage},
        {"index beyond the vertices",
         badIndex, "kexReadPOF() failed: triangle 1 of \"test.pof\" refers to vertex 4 of 3.\n"},
        {"big-endian index beyond the vertices",
         bigBadIndex, "kexReadPOF() failed: triangle 1 of \"test.pof\" refers to vertex 256 of 3.\n"},
    };
    for (const auto &c : cases) {
        CaptureStderr();
        KEXmodel *model = parsePOF(c.data);
        std::string err = GetCapturedStderr();
        EXPECT_EQ(model, nullptr) << c.what;
        EXPECT_EQ(err, c.message) << c.what;
        kexDeleteModel(model);
    }
}

TEST(PofRead, MissingFile) {
    CaptureStderr();
    KEXmodel *model = kexReadPOF(const_cast<char *>("/nonexistent/m.pof"));
    EXPECT_EQ(GetCapturedStderr(), "kexReadPOF() failed: can't open data file \"/nonexistent/m.pof\".\n");
    EXPECT_EQ(model, nullptr);
}

// Models the 16-bit fields cannot hold are refused before the file is
// opened, so an existing file keeps its contents.
TEST(PofWrite, RefusesWhatSixteenBitsCannotHold) {
    TempDir dir;
    std::string path = dir.file("kept.pof");

    // One vertex more than 65535, the largest count a 16-bit field holds; the next model sits
    // exactly on that limit and must be accepted.
    KEXmodel *many = makeModel(std::vector<float>(3 * 65536, 0.0f), {{"default", {{1, 2, 3}}}});
    KEXmodel *fits = makeModel(std::vector<float>(3 * 65535, 0.0f), {{"default", {{1, 2, 65535}}}});
    std::vector<Tri> tris(65536, Tri{1, 2, 3});
    KEXmodel *manyTriangles = makeModel({0, 0, 0, 1, 0, 0, 1, 1, 0}, {{"default", tris}});
    // File indices are one less than vertex numbers, so an unchecked 0 would wrap to 65535 in an
    // unsigned 16-bit field.
    KEXmodel *zeroCorner = makeModel({0, 0, 0, 1, 0, 0, 1, 1, 0}, {{"default", {{1, 0, 3}}}});
    KEXmodel *farCorner = makeModel({0, 0, 0, 1, 0, 0, 1, 1, 0}, {{"default", {{1, 2, 65540}}}});
    const std::string tooLarge = "kexWritePOF() failed: can't write \"" + path
        + "\": the model has more than 65535 vertices or triangles.\n";
    const std::string badIndex = "kexWritePOF() failed: can't write \"" + path
        + "\": a triangle refers to a vertex the model does not have.\n";
    const struct {
        const char *what;
        KEXmodel *model;
        std::string message;
        int status;
    } cases[] = {
        {"65536 vertices", many, tooLarge, KEX_WRITE_TOO_LARGE},
        {"65536 triangles", manyTriangles, tooLarge, KEX_WRITE_TOO_LARGE},
        {"corner naming vertex 0", zeroCorner, badIndex, KEX_WRITE_BAD_INDEX},
        {"corner beyond the vertices", farCorner, badIndex, KEX_WRITE_BAD_INDEX},
    };
    for (const auto &c : cases) {
        // Written afresh for each case, so that a file damaged in one case can't affect the check
        // in the next.
        writeFile(path, "keep me");
        CaptureStderr();
        int status = kexWritePOF(c.model, const_cast<char *>(path.c_str()));
        EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(readFile(path), "keep me") << c.what;
        // Releases the four models in the table. The one that fits is not among them, because it
        // is still needed after the loop and is deleted at the end of the test.
        kexDeleteModel(c.model);
    }

    // The largest model that fits is written whole and reads back.
    ASSERT_EQ(kexWritePOF(fits, const_cast<char *>(path.c_str())), KEX_WRITE_OK);
    // Twelve bytes of header and end marker, 12 for each vertex and 8 for the one triangle: 786440
    // in total.
    EXPECT_EQ(readFile(path).size(), 12u + 12u * 65535u + 8u);
    KEXmodel *back = kexReadPOF(const_cast<char *>(path.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->numvertices, 65535u);
    // Corner 65535 is stored as 65534, and reading it back unchanged shows that indices are
    // handled as unsigned: a signed 16-bit value would have turned negative.
    EXPECT_EQ(trianglesOf(back), (std::vector<Tri>{{1, 2, 65535}}));
    kexDeleteModel(back);
    kexDeleteModel(fits);
}

TEST(PofWrite, Failures) {
    KEXmodel *model = makeModel({0, 0, 0, 1, 0, 0, 1, 1, 0}, {{"default", {{1, 2, 3}}}});
    CaptureStderr();
    int status = kexWritePOF(model, const_cast<char *>("/nonexistent/dir/out.pof"));
    EXPECT_EQ(GetCapturedStderr(),
              "kexWritePOF() failed: can't open file \"/nonexistent/dir/out.pof\" to write.\n");
    EXPECT_EQ(status, KEX_WRITE_OBJ_FAILED);
    // Same condition as in the SAB test: the open succeeds and the failure comes from writing,
    // which has to give a different status from a failed open.
    if (access("/dev/full", W_OK) == 0) {
        CaptureStderr();
        status = kexWritePOF(model, const_cast<char *>("/dev/full"));
        EXPECT_EQ(GetCapturedStderr(), "kexWritePOF() failed: error writing \"/dev/full\": No space left on device.\n");
        EXPECT_EQ(status, KEX_WRITE_IO_FAILED);
    }
    kexDeleteModel(model);
}

// Groups are walked in list order; a group-list entry naming no triangle
// is skipped, so the count matches the records.
TEST(PofWrite, GroupWalkAndRoundTrip) {
    TempDir dir;
    KEXmodel *model = makeModel({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0},
                                {{"default", {{1, 2, 3}}}, {"a", {{1, 3, 4}, {4, 3, 2}}}});
    // The head of the list is "a", the newest group, whose second entry named triangle 2, (4, 3,
    // 2). With 99 in its place, no group lists that triangle.
    model->groups->triangles[1] = 99;
    Bytes file = writePOF(model, dir);
    // Four vertices and the two triangles still listed give 12 + 48 + 16 = 76 bytes, although the
    // model itself holds three triangles.
    EXPECT_EQ(file.size(), 12u + 12u * 4 + 8u * 2);
    KEXmodel *back = parsePOF(file);
    expectPlainModel(back);
    EXPECT_EQ(verticesOf(back), verticesOf(model));
    EXPECT_EQ(trianglesOf(back), (std::vector<Tri>{{1, 3, 4}, {1, 2, 3}}));
    kexDeleteModel(back);
    kexDeleteModel(model);
}

}  // namespace
