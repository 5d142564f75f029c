// Renderers and cameras described in content files, and renderer world bounds.
#include <filesystem>
#include <fstream>

#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

// Writes templates, art, materials and textures into a temporary content root and checks the
// renderers, pixels, bounds and textures that the engine makes of them. A test writes its files,
// points Resources at the root and, where it uses sprites, calls Sprites::LoadArt, which needs the
// files in place. It then loads or instantiates by path, calls Step to draw a frame and reads
// screen pixels. The bounds test works on a renderer built in code instead.
class RenderContentTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        root_ = std::filesystem::temp_directory_path() /
                ("render_content_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        // The base fixture is taken down while the content folder still exists; the files go last.
        RenderFixture::TearDown();
        std::filesystem::remove_all(root_);
    }
    // The name includes its ending here, because content is not only JSON; one test puts a broken
    // .png in place this way.
    void Write(const std::string& file, const std::string& text) {
        std::filesystem::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }
    std::filesystem::path root_;
};

TEST_F(RenderContentTest, TemplateWithASpriteRendererDrawsOnlyAsALiveCopy) {
    Write(
        "Art/Dot.json",
        R"({"size": [100, 100], "shapes": [{"type": "rect", "rect": [0, 0, 100, 100], "fill": "#ffffff"}]})");
    Write("Materials/Green.json",
          R"({"shader": "Sprites/HueShift", "floats": {"_HueShift": 120}})");
    Write("Templates/Bullet.json", R"({
        "name": "Bullet",
        "transform": {"position": [1, 0, 0], "scale": 2},
        "components": [{"type": "SpriteRenderer", "fields": {
            "sprite": "Art/Dot", "color": "#FF0000FF", "flipX": true,
            "sortingLayerName": "GUI", "sortingOrder": 3, "material": "Materials/Green"}}]})");
    Resources::SetContentRoot(root_);
    Sprites::LoadArt(root_);
    MakeMainCamera();

    // Loading gives the template itself, not a copy placed in the scene.
    GameObject* prototype = Resources::Load<GameObject>("Templates/Bullet");
    ASSERT_TRUE(prototype);
    SpriteRenderer* proto = prototype->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(proto);
    EXPECT_EQ(proto->sprite(), Sprites::Find("Art/Dot"));
    EXPECT_EQ(proto->color(), Color::red());
    EXPECT_TRUE(proto->flipX());
    EXPECT_EQ(proto->sortingLayerName(), "GUI");
    EXPECT_EQ(proto->sortingOrder(), 3);
    EXPECT_EQ(proto->sharedMaterial(), Materials::Load("Materials/Green"));
    Step();
    // A frame has been drawn with only the template loaded, so it must be invisible and leave the
    // screen black.
    EXPECT_FALSE(proto->isVisible());
    EXPECT_EQ(Pixel(60, 50), Color32(0, 0, 0, 255));

    GameObject* live = Instantiate(prototype);
    Step();
    // The copy is drawn with the fields the template was given, while the template itself stays
    // out of the scene.
    EXPECT_TRUE(live->GetComponent<SpriteRenderer>()->isVisible());
    EXPECT_EQ(Pixel(60, 50), Color32(0, 255, 0, 255));  // red turned by 120 degrees
    // At 10 pixels to a unit with x 0 at pixel 50, the sprite covers pixels 50 to 70. Pixel 60 is
    // its middle, and 45 is x = -0.5, just outside.
    EXPECT_EQ(Pixel(45, 50), Color32(0, 0, 0, 255));    // the 2-unit sprite spans x 0..2
}

TEST_F(RenderContentTest, ABrokenSpriteDescriptionShowsMagentaWhereTheObjectStands) {
    Write("Art/Broken.json", R"({"size": [100, 100], "shapes": [{"type": "star"}]})");
    Write("Templates/Enemy.json", R"({"name": "Enemy", "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": "Art/Broken"}}]})");
    Resources::SetContentRoot(root_);
    Sprites::LoadArt(root_);
    // The error comes from LoadArt, before an object uses the sprite.
    EXPECT_EQ(ErrorCount("Art/Broken.json"), 1u);
    MakeMainCamera();
    GameObject* enemy = Instantiate(Resources::Load<GameObject>("Templates/Enemy"));
    ASSERT_TRUE(enemy);
    Step();
    // The placeholder keeps the described 100 x 100 size, one unit or 10 screen pixels, so it
    // covers the middle of the screen while pixel 70 stays black.
    EXPECT_EQ(Pixel(50, 50), Color32(255, 0, 255, 255));
    EXPECT_EQ(Pixel(70, 50), Color32(0, 0, 0, 255));
}

TEST_F(RenderContentTest, WorldBoundsFollowPivotScaleRotationAndFlip) {
    auto texture = std::make_shared<Texture2D>(200, 100);
    SpriteRenderer* r = MakeWith<SpriteRenderer>("r");
    // 2 x 1 units, pivot at the left edge's middle.
    r->SetSprite(Sprite::Create(texture, Rect(0, 0, 200, 100), {0, 0.5f}));
    r->transform()->SetPosition({1, 1, 0});
    struct Case {
        Vector3 scale;
        float angle;
        bool flipX;
        Vector3 min, max;
    };
    // Bounds grow out from the pivot at (1, 1). Scale 2 by 3 makes the sprite 4 x 3, so x runs 1
    // to 5 and y from 1 - 1.5 to 1 + 1.5. A turn of 90 degrees points its length upwards, y 1 to
    // 3. A flip mirrors it about the pivot, x -1 to 1.
    const Case cases[] = {
        {{1, 1, 1}, 0, false, {1, 0.5f, 0}, {3, 1.5f, 0}},
        {{2, 3, 1}, 0, false, {1, -0.5f, 0}, {5, 2.5f, 0}},
        {{1, 1, 1}, 90, false, {0.5f, 1, 0}, {1.5f, 3, 0}},
        {{1, 1, 1}, 0, true, {-1, 0.5f, 0}, {1, 1.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Scale, rotation and flip are all set for every case, so nothing carries over from the
        // one before.
        r->transform()->SetLocalScale(c.scale);
        r->transform()->SetRotation(Quaternion::Euler(0, 0, c.angle));
        r->SetFlipX(c.flipX);
        const Bounds b = r->bounds();
        EXPECT_NEAR(b.min().x, c.min.x, 1e-4f);
        EXPECT_NEAR(b.min().y, c.min.y, 1e-4f);
        EXPECT_NEAR(b.max().x, c.max.x, 1e-4f);
        EXPECT_NEAR(b.max().y, c.max.y, 1e-4f);
    }
    r->SetSprite(nullptr);
    EXPECT_EQ(r->bounds().size(), Vector3());
    // With no sprite the bounds shrink to a point at the object's position rather than at the
    // world's origin.
    EXPECT_EQ(r->bounds().center, Vector3(1, 1, 0));
}

TEST_F(RenderContentTest, TexturesByPathAreOnePerFileAndOfTheirFilesKind) {
    Write("Textures/Preview.json",
          R"({"kind": "renderTexture", "width": 48, "height": 32, "filterMode": "Point"})");
    Texture2D image(3, 2);
    image.SetPixel(0, 0, Color::red());
    const std::vector<std::uint8_t> png = image.EncodeToPNG();
    // This stream does not create folders; it relies on the Write of Preview.json above having
    // made Textures.
    std::ofstream(root_ / "Textures/Photo.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    Write("Textures/Big.json", R"({"kind": "renderTexture", "width": 0, "height": 32})");
    Write("Textures/Other.json", R"({"kind": "template", "width": 4, "height": 4})");
    // An unknown field is an error rather than being ignored, so a misspelt name cannot silently
    // leave a default in place.
    Write("Textures/Typo.json", R"({"kind": "renderTexture", "width": 4, "height": 4, "wrap": "Clamp"})");
    Write("Textures/Broken.png", "not an image");
    Resources::SetContentRoot(root_);

    // Load returns the common texture type, and the cast shows which kind the file produced: a
    // .json gives a render texture, a .png an image.
    auto preview = std::dynamic_pointer_cast<RenderTexture>(Textures::Load("Textures/Preview"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width(), 48);
    EXPECT_EQ(preview->height(), 32);
    EXPECT_EQ(preview->filterMode(), FilterMode::Point);
    // The file does not name a wrap mode, so this is the default.
    EXPECT_EQ(preview->wrapMode(), TextureWrapMode::Clamp);
    EXPECT_EQ(Textures::Load("Textures/Preview"), preview) << "one texture per file";

    auto photo = std::dynamic_pointer_cast<Texture2D>(Textures::Load("Textures/Photo"));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 3);
    // Only this corner was set to red, so reading it back also shows that encoding and loading
    // keep the rows the same way up.
    EXPECT_EQ(photo->GetPixel(0, 0), Color::red());
    // The broken files are already on disk, yet there is no error: a texture file is read when its
    // path is asked for.
    EXPECT_EQ(ErrorCount(), 0u);

    struct Bad {
        const char* path;
        const char* error;
    };
    const Bad bad[] = {{"Textures/Big", "/width: must be a whole number of pixels"},
                       {"Textures/Other", "/kind: must be \"renderTexture\""},
                       {"Textures/Typo", "wrap"},
                       {"Textures/Broken", "Textures/Broken.png"},
                       {"Textures/Missing", "Texture not found: \"Textures/Missing\""}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.path);
        const std::size_t before = ErrorCount();
        EXPECT_EQ(Textures::Load(b.path), nullptr);
        // One failed load must log one error, not a chain of them.
        EXPECT_EQ(ErrorCount(), before + 1);
        // This count covers the whole log so far, so the text of a case must not occur in the
        // errors of the others.
        EXPECT_EQ(ErrorCount(b.error), 1u);
    }
}

TEST_F(RenderContentTest, FieldsNamingARenderTextureShareIt) {
    // What a camera films into it, the raw image naming the same path shows.
    Write("Textures/Film.json", R"({"kind": "renderTexture", "width": 20, "height": 20})");
    Write("Textures/Photo.json", R"({"kind": "renderTexture", "width": 2, "height": 2})");
    Write("Templates/Viewer.json", R"({"components": [{"type": "RawImage", "fields": {"texture": "Textures/Film"}}]})");
    Resources::SetContentRoot(root_);

    // Asking for a component type gives the one on the template, without making a live copy.
    const RawImage* raw = Resources::Load<RawImage>("Templates/Viewer");
    ASSERT_TRUE(raw);
    TextureRef<RenderTexture> film;
    film.SetPath("Textures/Film");
    ASSERT_TRUE(film);
    // Both sides hold the same object, so what is drawn into it shows in the image without
    // copying.
    EXPECT_EQ(raw->texture(), film.get());

    TextureRef<Texture2D> wrongKind;
    wrongKind.SetPath("Textures/Photo");
    // Photo.json describes a render texture, so a field that wants an image stays empty and one
    // error names the path.
    EXPECT_FALSE(wrongKind);
    EXPECT_EQ(ErrorCount("Texture \"Textures/Photo\" is not an image"), 1u);
}

}  // namespace
}  // namespace engine
