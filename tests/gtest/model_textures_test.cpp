// Textures of a model's Kd maps, set up natively (the maps as the MTL
// reader or an importer leaves them), in an OpenGL context of EGL's
// surfaceless Mesa platform: which files become textures, their texels
// bottom row first, the warnings, embedded textures, and the drawing that
// binds them, read back from the pixels.

#include "image_file.h"
#include "kex.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The result is heap memory that the model holds in its string fields until kexDeleteModel; no
// test frees these strings itself. Null is passed through because strdup must not be given one.
char *copy(const char *text)
{
    return text != nullptr ? strdup(text) : nullptr;
}

// A current context on a 16 x 16 pbuffer, for the whole program.
class Context {
public:
    // Makes the display, config, surface and context in that order, since each needs the one
    // before, and gives false at the first step that fails. The context is made current only when
    // both it and the surface exist.
    bool make()
    {
        // An EGL extension function need not be exported by the library, so its address is looked
        // up at run time; null means it is not offered.
        auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getDisplay == nullptr) {
            return false;
        }
        display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            return false;
        }
        // Name and value pairs up to EGL_NONE. The pbuffer bit has to be asked for, because EGL
        // otherwise looks for configs that can draw to windows. The sizes are minimums: eight bits
        // a channel let the drawing test compare exact colours.
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8,
                                     EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        // eglChooseConfig can succeed and still match nothing, leaving config unset, hence the
        // test of count. The API is bound before eglCreateContext, which would otherwise make an
        // OpenGL ES context.
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1
                || !eglBindAPI(EGL_OPENGL_API)) {
            return false;
        }
        const EGLint size[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
        // No attributes are given, so no core profile is requested; the tests call fixed-function
        // GL such as glColor3f.
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        return surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT && current();
    }
    bool current() { return eglMakeCurrent(display, surface, surface, context); }
    // Detaches the context from the thread but destroys nothing, so a later current() brings it
    // back with its textures and state.
    void release() { eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

// Both are shared by the whole suite. GL state and textures therefore outlive a test, which is why
// the tests free what they load.
Context context;
bool haveContext = false;

// A unit quad over the view (-1 .. 1), texture coordinates 0 .. 1 with v
// up, in one group of material 1; materials named m0, m1, ...
KEXmodel *quadModel(GLuint nummaterials)
{
    KEXmodel *m = kexNewModel("quad");
    const GLfloat vertices[] = {0, 0, 0, -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const GLfloat texcoords[] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1};
    m->numvertices = 4;
    // Vertex indices start at 1, so slot 0 is a dummy: four vertices need (4 + 1) * 3 = 15 floats,
    // while numvertices stays 4.
    m->vertices = static_cast<GLfloat *>(calloc(15, sizeof(GLfloat)));
    memcpy(m->vertices, vertices, sizeof vertices);
    m->numtexcoords = 4;
    // The same unused slot 0 here, with two floats a pair: (4 + 1) * 2 = 10.
    m->texcoords = static_cast<GLfloat *>(calloc(10, sizeof(GLfloat)));
    memcpy(m->texcoords, texcoords, sizeof texcoords);
    m->numtriangles = 2;
    m->triangles = static_cast<KEXtriangle *>(calloc(2, sizeof(KEXtriangle)));
    // Two counter-clockwise triangles that share the diagonal from corner 1 (bottom left) to
    // corner 3 (top right).
    const GLuint corners[2][3] = {{1, 2, 3}, {1, 3, 4}};
    for (int t = 0; t < 2; t++) {
        for (int c = 0; c < 3; c++) {
            // One index serves both arrays because they list the corners in the same order: vertex
            // 3 at (1, 1) goes with texture coordinate 3, also (1, 1).
            m->triangles[t].vindices[c] = m->triangles[t].tindices[c] = corners[t][c];
        }
    }
    m->nummaterials = nummaterials;
    m->materials = static_cast<KEXmaterial *>(calloc(nummaterials, sizeof(KEXmaterial)));
    for (GLuint i = 0; i < nummaterials; i++) {
        m->materials[i].name = copy(("m" + std::to_string(i)).c_str());
    }
    KEXgroup *g = kexAddGroup(m, const_cast<char *>("quad"));
    g->numtriangles = 2;
    g->triangles = static_cast<GLuint *>(calloc(2, sizeof(GLuint)));
    // A group refers to triangles from 0, unlike the corners. calloc has already made the first
    // entry 0, so setting the second to 1 completes the list.
    g->triangles[1] = 1;
    // With a single material there is no index 1, so the group falls back to material 0.
    g->material = nummaterials > 1 ? 1 : 0;
    m->info = static_cast<KEXmodelinfo *>(calloc(1, sizeof(KEXmodelinfo)));
    m->info->nummaterials = nummaterials;
    // Parallel to m->materials, with the same count and index. The zeroed entries have null map
    // files, so a material has no Kd map until setMap gives it one.
    m->info->materials =
        static_cast<KEXmaterialinfo *>(calloc(nummaterials, sizeof(KEXmaterialinfo)));
    return m;
}

void setMap(KEXmodel *m, GLuint material, const std::string &file, const std::string &path)
{
    // The material must be below nummaterials. Old strings are overwritten, not freed, so call
    // this once per material. An empty path becomes null, which is how the embedded textures are
    // set up, as they have a name but no file on disk.
    KEXtexmap &map = m->info->materials[material].maps[KEX_MAP_KD];
    map.file = copy(file.c_str());
    map.path = path.empty() ? nullptr : copy(path.c_str());
    map.options = copy("");
}

// The 2 x 2 image the tests use, rows top first: red, green; blue, white.
const unsigned char checker[] = {255, 0, 0, 255, 0, 255, 0, 255,
                                 0, 0, 255, 255, 255, 255, 255, 255};

class Textures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        haveContext = context.make();
    }
    // Runs before each test and makes the context current again, since a test may have released
    // it.
    void SetUp() override
    {
        // EGL and Mesa are among the packages the project needs: no skip.
        ASSERT_TRUE(haveContext) << "no EGL context (Mesa's surfaceless platform)";
        ASSERT_TRUE(context.current());
        // mkdtemp writes the final name over the X's, so this must be a writable array. dir is set
        // only after success; TearDown takes an empty dir to mean there is nothing to remove.
        char pattern[] = "/tmp/ruvex-textures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so the files go first. A test that writes a file
        // without png() must add it to this list, or the directory stays behind.
        for (const std::string &f : files) {
            unlink(f.c_str());
        }
        if (!dir.empty()) {
            rmdir(dir.c_str());
        }
    }
    std::string png(const char *name, const unsigned char *pixels, int width, int height,
                    int channels)
    {
        std::string path = dir + "/" + name;
        char message[256];
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // cannot be used in a function that returns a string.
        EXPECT_EQ(ruvexImageWritePNG(path.c_str(), pixels, width, height, channels, 0, message,
                                     sizeof message, nullptr),
                  0)
            << message;
        files.push_back(path);
        return path;
    }
    // The texture's level 0 as RGBA, rows as GL holds them (bottom first).
    static std::vector<unsigned char> texels(GLuint name, int width, int height)
    {
        // The size must be that of the texture's level 0: glGetTexImage writes the whole level and
        // knows nothing of the buffer's length. A 3 x 2 texture fills 4 * 3 * 2 = 24 bytes.
        std::vector<unsigned char> out(4 * width * height);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }
    std::string dir;
    std::vector<std::string> files;
};

TEST_F(Textures, OneTexturePerFileRowsBottomFirst)
{
    std::string path = png("checker.png", checker, 2, 2, 4);
    KEXmodel *m = quadModel(4);
    setMap(m, 1, "checker.png", path);
    // The file name is spelt differently from material 1's but the path is the same, so sharing
    // one texture has to come from the path.
    setMap(m, 3, "./checker.png", path);
    ASSERT_EQ(kexLoadTextures(m, GL_TRUE), KEX_GL_OK);
    ASSERT_NE(m->info->textures, nullptr);
    ASSERT_EQ(m->info->numtextures, 4u);
    const GLuint *t = m->info->textures;
    EXPECT_EQ(t[0], 0u);
    EXPECT_NE(t[1], 0u);
    EXPECT_EQ(t[2], 0u);
    EXPECT_EQ(t[3], t[1]) << "one texture per distinct file";
    // GL's row 0 is the image's bottom row: blue, white, then red, green.
    const std::vector<unsigned char> bottomFirst = {0, 0, 255, 255, 255, 255, 255, 255,
                                                    255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(texels(t[1], 2, 2), bottomFirst);

    // Kept in a local because t points into the array that kexFreeTextures gives up; glIsTexture
    // needs the name afterwards.
    GLuint name = t[1];
    ASSERT_EQ(kexFreeTextures(m), KEX_GL_OK);
    EXPECT_EQ(m->info->textures, nullptr);
    EXPECT_FALSE(glIsTexture(name));
    kexDeleteModel(m);
}

// More files than one batch decodes at once: each material still gets
// its own file's texels, in material order.
TEST_F(Textures, ManyFilesEachToItsMaterial)
{
    // This local hides the fixture's list of the same name, though png() still adds to that list.
    // Material 0 has no map, hence files + 1 materials.
    const GLuint files = 19;
    KEXmodel *m = quadModel(files + 1);
    for (GLuint i = 1; i <= files; i++) {
        // The red value tells the files apart: 10 for the first, 190 for the last, still within a
        // byte. A texture given to the wrong material shows as the wrong red.
        const unsigned char texel[4] = {static_cast<unsigned char>(10 * i), 7, 3, 255};
        std::string name = "t" + std::to_string(i) + ".png";
        setMap(m, i, name, png(name.c_str(), texel, 1, 1, 4));
    }
    ASSERT_EQ(kexLoadTextures(m, GL_TRUE), KEX_GL_OK);
    for (GLuint i = 1; i <= files; i++) {
        const std::vector<unsigned char> want = {static_cast<unsigned char>(10 * i), 7, 3, 255};
        EXPECT_EQ(texels(m->info->textures[i], 1, 1), want) << "material " << i;
    }
    kexFreeTextures(m);
    kexDeleteModel(m);
}

TEST_F(Textures, GreyAndGreyAlphaWidenToRGBA)
{
    const unsigned char grey[] = {10, 20, 30, 40, 50, 60};          // 3 x 2
    const unsigned char greyAlpha[] = {10, 100, 20, 200};           // 2 x 1
    KEXmodel *m = quadModel(3);
    setMap(m, 1, "grey.png", png("grey.png", grey, 3, 2, 1));
    setMap(m, 2, "ga.png", png("ga.png", greyAlpha, 2, 1, 2));
    ASSERT_EQ(kexLoadTextures(m, GL_FALSE), KEX_GL_OK);
    // Each grey value is repeated in red, green and blue with alpha 255, and the bottom row (40,
    // 50, 60) comes first.
    const std::vector<unsigned char> greyTexels = {40, 40, 40, 255, 50, 50, 50, 255,
                                                   60, 60, 60, 255, 10, 10, 10, 255,
                                                   20, 20, 20, 255, 30, 30, 30, 255};
    EXPECT_EQ(texels(m->info->textures[1], 3, 2), greyTexels);
    // Grey goes to the three colours and the second channel becomes alpha: 10, 100 gives 10, 10,
    // 10, 100. A single row has no order to turn over.
    const std::vector<unsigned char> gaTexels = {10, 10, 10, 100, 20, 20, 20, 200};
    EXPECT_EQ(texels(m->info->textures[2], 2, 1), gaTexels);
    kexFreeTextures(m);
    kexDeleteModel(m);
}

TEST_F(Textures, UnreadableMapsGiveZeroAndOneWarningEach)
{
    std::string good = png("good.png", checker, 2, 2, 4);
    std::string bad = dir + "/bad.png";
    FILE *f = fopen(bad.c_str(), "wb");
    fputs("not an image", f);
    fclose(f);
    files.push_back(bad);
    KEXmodel *m = quadModel(5);
    setMap(m, 1, "missing.png", dir + "/missing.png");
    setMap(m, 2, "bad.png", bad);
    setMap(m, 3, "good.png", good);
    // The same missing path as material 1: it gets 0 as well but no second warning, so three
    // failing materials print two lines.
    setMap(m, 4, "missing.png", dir + "/missing.png");
    testing::internal::CaptureStdout();
    ASSERT_EQ(kexLoadTextures(m, GL_TRUE), KEX_GL_OK);
    std::string out = testing::internal::GetCapturedStdout();
    const GLuint *t = m->info->textures;
    EXPECT_EQ(t[1], 0u);
    EXPECT_EQ(t[2], 0u);
    EXPECT_NE(t[3], 0u);
    EXPECT_EQ(t[4], 0u);
    std::string missing = "kexLoadTextures() warning: can't use texture \"" + dir
        + "/missing.png\" of material \"m1\": ";
    std::string corrupt = "kexLoadTextures() warning: can't use texture \"" + bad
        + "\" of material \"m2\": ";
    // Position 0 means the missing file's warning comes first, and it names m1, the first material
    // to use that path.
    EXPECT_EQ(out.find(missing), 0u) << out;
    EXPECT_NE(out.find(corrupt), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << "one line per file: " << out;
    kexFreeTextures(m);
    kexDeleteModel(m);
}

TEST_F(Textures, NoMapReadMeansNoTexturesLoaded)
{
    KEXmodel *m = quadModel(2);
    setMap(m, 1, "missing.png", dir + "/missing.png");
    testing::internal::CaptureStdout();
    EXPECT_EQ(kexLoadTextures(m, GL_TRUE), KEX_GL_OK);
    testing::internal::GetCapturedStdout();
    // Success with a null array, not an array of zeros: this is what tells a model with no usable
    // texture from one with some.
    EXPECT_EQ(m->info->textures, nullptr) << "drawing stays untextured";
    kexDeleteModel(m);

    KEXmodel *bare = quadModel(2);
    // A model without any info, and below no model at all, are both accepted as having nothing to
    // load.
    kexFreeModelInfo(bare);
    EXPECT_EQ(kexLoadTextures(bare, GL_TRUE), KEX_GL_OK);
    EXPECT_EQ(bare->info, nullptr);
    kexDeleteModel(bare);
    EXPECT_EQ(kexLoadTextures(nullptr, GL_TRUE), KEX_GL_OK);
}

TEST_F(Textures, EmbeddedTexturesRawAndEncoded)
{
    std::string path = png("e.png", checker, 2, 2, 4);
    FILE *f = fopen(path.c_str(), "rb");
    std::vector<unsigned char> bytes(4096);
    // Cut to the bytes really read, because this length becomes the embedded texture's size. The
    // buffer only has to be larger than the PNG of four pixels.
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);

    KEXmodel *m = quadModel(4);
    KEXmodelinfo *info = m->info;
    info->numembedded = 3;
    info->embedded = static_cast<KEXembedded *>(calloc(3, sizeof(KEXembedded)));
    info->embedded[0].name = copy("*0");  // PNG bytes
    info->embedded[0].data = static_cast<unsigned char *>(malloc(bytes.size()));
    memcpy(info->embedded[0].data, bytes.data(), bytes.size());
    // Width and height stay 0 from calloc, which marks the data as an encoded image file; entry 1
    // sets both and so holds raw texels.
    info->embedded[0].size = bytes.size();
    info->embedded[1].name = copy("*1");  // raw RGBA texels
    info->embedded[1].data = static_cast<unsigned char *>(malloc(sizeof checker));
    memcpy(info->embedded[1].data, checker, sizeof checker);
    info->embedded[1].size = sizeof checker;
    info->embedded[1].width = info->embedded[1].height = 2;
    info->embedded[2].name = copy("*2");  // claims more texels than it holds
    info->embedded[2].data = static_cast<unsigned char *>(malloc(sizeof checker));
    memcpy(info->embedded[2].data, checker, sizeof checker);
    info->embedded[2].size = sizeof checker;
    // 1000 x 1000 RGBA texels would take 4,000,000 bytes and the data has 16, so the loader must
    // refuse before reading past the end.
    info->embedded[2].width = 1000;
    info->embedded[2].height = 1000;
    setMap(m, 1, "*0", "");
    setMap(m, 2, "*1", "");
    setMap(m, 3, "*2", "");

    testing::internal::CaptureStdout();
    ASSERT_EQ(kexLoadTextures(m, GL_TRUE), KEX_GL_OK);
    std::string out = testing::internal::GetCapturedStdout();
    const std::vector<unsigned char> bottomFirst = {0, 0, 255, 255, 255, 255, 255, 255,
                                                    255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(texels(info->textures[1], 2, 2), bottomFirst);
    EXPECT_EQ(texels(info->textures[2], 2, 2), bottomFirst);
    // Equal texels do not make a shared texture; the two embedded names are distinct sources.
    EXPECT_NE(info->textures[1], info->textures[2]);
    EXPECT_EQ(info->textures[3], 0u);
    // The whole output is compared, so a warning about either good texture would fail here too.
    EXPECT_EQ(out, "kexLoadTextures() warning: can't use texture \"*2\" of material \"m3\": "
                   "the embedded texture's 1000 x 1000 texels exceed its 16 bytes.\n");
    kexFreeTextures(m);
    kexDeleteModel(m);
}

// The quad drawn textured in the default (orthographic) view: the image
// as the file shows it, its top row at the top of the view.  The image is
// the checker scaled to 8 x 8, so that filtering keeps the quadrants'
// colours near their middles.
TEST_F(Textures, DrawBindsTheGroupsTexture)
{
    unsigned char big[8 * 8 * 4];
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            // y / 4 and x / 4 pick the quadrant. For x = 5, y = 2 the index is 2 * 0 + 1 = 1, the
            // green texel of the top row.
            memcpy(big + 4 * (8 * y + x), checker + 4 * (2 * (y / 4) + x / 4), 4);
        }
    }
    KEXmodel *m = quadModel(2);
    setMap(m, 1, "checker.png", png("checker.png", big, 8, 8, 4));
    ASSERT_EQ(kexLoadTextures(m, GL_FALSE), KEX_GL_OK);
    // The viewport is the whole pbuffer, so the quad from -1 to 1 covers all 16 x 16 pixels.
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // White leaves the texels' colours unchanged when GL multiplies them by the current colour,
    // its default.
    glColor3f(1, 1, 1);
    kexDraw(m, KEX_TEXTURE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing is off after the drawing";
    unsigned char p[16 * 16 * 4];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // glReadPixels gives the bottom row first, so a larger y is higher in the view.
    auto at = [&](int x, int y) {
        const unsigned char *q = p + 4 * (16 * y + x);
        return std::vector<int>{q[0], q[1], q[2]};
    };
    // The pixel's centre (4.5, 11.5) of 16 falls at (2.25, 5.75) of the 8 texels, where the
    // neighbours that linear filtering mixes are all red.
    EXPECT_EQ(at(4, 11), (std::vector<int>{255, 0, 0}));   // top left
    EXPECT_EQ(at(11, 11), (std::vector<int>{0, 255, 0}));  // top right
    EXPECT_EQ(at(4, 4), (std::vector<int>{0, 0, 255}));    // bottom left
    EXPECT_EQ(at(11, 4), (std::vector<int>{255, 255, 255}));

    // Material 0 has no texture: the quad in the current colour.
    m->groups->material = 0;
    // Yellow is not among the checker's colours, so red at this pixel would show that the earlier
    // texture was still in use.
    glColor3f(1, 1, 0);
    kexDraw(m, KEX_TEXTURE);
    glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(at(4, 11), (std::vector<int>{255, 255, 0}));
    kexFreeTextures(m);
    kexDeleteModel(m);
}

TEST_F(Textures, BuffersCarryTheGroupsTexture)
{
    KEXmodel *m = quadModel(2);
    setMap(m, 1, "checker.png", png("checker.png", checker, 2, 2, 4));
    ASSERT_EQ(kexLoadTextures(m, GL_TRUE), KEX_GL_OK);
    KEXbuffers b;
    ASSERT_EQ(kexBuffers(m, KEX_TEXTURE, &b), KEX_GL_OK);
    ASSERT_EQ(b.numdraws, 1u);
    EXPECT_EQ(b.draws[0].material, 1u);
    EXPECT_EQ(b.draws[0].texture, m->info->textures[1]);
    // Two triangles give 6 indices but 4 vertices: the corners on the diagonal have the same
    // position and texture coordinate in both triangles and are shared.
    EXPECT_EQ(b.draws[0].count, 6u);
    EXPECT_EQ(b.numvertices, 4u);
    EXPECT_EQ(kexFreeBuffers(&b), KEX_GL_OK);
    EXPECT_EQ(b.draws, nullptr);
    kexFreeTextures(m);
    kexDeleteModel(m);
}

TEST_F(Textures, WithoutAContextNothingIsCalled)
{
    KEXmodel *m = quadModel(2);
    setMap(m, 1, "checker.png", png("checker.png", checker, 2, 2, 4));
    // Released after the map is set to a readable file, so that the missing context is the one
    // thing that can stop the loading.
    context.release();
    KEXbuffers b;
    EXPECT_EQ(kexLoadTextures(m, GL_TRUE), KEX_GL_NO_CONTEXT);
    EXPECT_EQ(m->info->textures, nullptr);
    EXPECT_EQ(kexFreeTextures(m), KEX_GL_NO_CONTEXT);
    EXPECT_EQ(kexBuffers(m, KEX_TEXTURE, &b), KEX_GL_NO_CONTEXT);
    // b was never initialised here, so these checks show that kexBuffers empties it even when it
    // refuses; the kexFreeBuffers call below relies on that.
    EXPECT_EQ(b.vao, 0u);
    EXPECT_EQ(b.draws, nullptr);
    EXPECT_EQ(kexFreeBuffers(&b), KEX_GL_NO_CONTEXT);
    kexDeleteModel(m);
}

}  // namespace
