/*
 * Saves and deletes layout templates over a key-value storage and checks both the list in memory
 * and the exact text stored. A store reads its list when constructed and rewrites the whole record
 * on a change, so a second store on the same storage shows what was really persisted. Text that
 * could not be fully read is copied to a side key before the first rewrite replaces it. If storage
 * is absent or refuses writes, the list goes on in memory and persistent() reports false.
 */
#include "store/TemplateStore.h"

#include "layout/LayoutTestHelpers.h"
#include "support/TestSupport.h"
#include "util/Identity.h"

namespace kestrine {
namespace {

using test::spec;

// Storage whose reads or writes can be made to fail.
class FlakyStorage : public KeyValueStorage {
public:
    std::optional<std::string> getItem(const std::string& key) override
    {
        auto it = items.find(key);
        return it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool setItem(const std::string& key, const std::string& value) override
    {
        if (failWrites) {
            return false;
        }
        items[key] = value;
        return true;
    }
    void removeItem(const std::string& key) override { items.erase(key); }

    std::map<std::string, std::string> items;
    // While set, setItem returns false and leaves the map as it was; reads and removals still
    // work.
    bool failWrites = false;
};

const std::string kKey(kTemplatesStorageKey);

TEST(TemplateStore, SaveDeleteAndTheStoredRecord)
{
    ScopedClock clock([] { return int64_t{1740821400000}; }); // 2025-03-01T09:30:00.000Z
    auto storage = makeMemoryKeyValueStorage();
    TemplateStore store(storage.get());
    EXPECT_TRUE(store.state().templates.empty());
    int notified = 0;
    auto sub = store.subscribe([&](const TemplateState&, const TemplateState&) { ++notified; });

    WellSpec s = spec("standard", "STD1", 2000);
    s.unit = "\u00B5g/mL";
    // The name is trimmed of the no-break space as well as plain spaces. The assignments are keyed
    // by well index, so 12 is B1 on a 96-well plate.
    const LayoutTemplate& saved = store.saveTemplate("  My BCA \u00A0", 96, {{0, s}, {12, spec("blank")}});
    EXPECT_EQ(saved.name, "My BCA");
    EXPECT_EQ(saved.createdAt, "2025-03-01T09:30:00.000Z");
    EXPECT_EQ(saved.id.size(), 36u);
    // Copied out of the returned reference, so that the id does not depend on that reference
    // outliving the next save.
    const std::string firstId = saved.id;
    store.saveTemplate("My BCA", 384, {});
    ASSERT_EQ(store.state().templates.size(), 2u);
    // Names need not be unique; the id tells two templates called "My BCA" apart.
    EXPECT_NE(store.state().templates[1].id, firstId);

    // Pins the text character by character: member order, well indices as string keys, whole
    // numbers without a decimal point, and unset fields left out, so a blank well stores only its
    // role.
    EXPECT_EQ(*storage->getItem(kKey),
              "{\"state\":{\"templates\":[{\"id\":\"" + firstId
                  + "\",\"name\":\"My BCA\",\"format\":96,\"assignments\":{\"0\":{\"role\":\"standard\",\"sampleId\":"
                    "\"STD1\",\"concentration\":2000,\"unit\":\"\u00B5g/mL\"},\"12\":{\"role\":\"blank\"}},"
                    "\"createdAt\":\"2025-03-01T09:30:00.000Z\"},{\"id\":\""
                  + store.state().templates[1].id
                  + "\",\"name\":\"My BCA\",\"format\":384,\"assignments\":{},\"createdAt\":\"2025-03-01T09:30:00."
                    "000Z\"}]},\"version\":0}");

    // A second store reads the same list back.
    TemplateStore reread(storage.get());
    EXPECT_EQ(reread.state(), store.state());

    store.deleteTemplate(firstId);
    ASSERT_EQ(store.state().templates.size(), 1u);
    EXPECT_EQ(store.state().templates[0].format, 384);
    EXPECT_EQ(TemplateStore(storage.get()).state(), store.state());
    // Two saves and one delete. The stores built only to read back have no part in this count.
    EXPECT_EQ(notified, 3);

    EXPECT_THROW_MSG(store.saveTemplate(" \t", 96, {}), "saveTemplate: a template needs a name.");
    EXPECT_THROW_MSG(store.saveTemplate("x", 100, {}), "saveTemplate: 100 is not a plate format.");
    // A 6-well plate has indices 0 to 5, so 6 is just past the end.
    EXPECT_THROW_MSG(store.saveTemplate("x", 6, {{6, spec("blank")}}),
                     "saveTemplate: well index 6 is not on a 6-well plate.");
}

TEST(TemplateStore, StoredValuesItCannotReadStartEmptyAndAreKeptAside)
{
    ScopedClock clock([] { return int64_t{1740821400000}; });
    const std::string good = "{\"id\":\"a\",\"name\":\"A\",\"format\":6,\"assignments\":{\"1\":{\"role\":\"blank\"}},"
                             "\"createdAt\":\"t\"}";
    struct Case {
        const char* name;
        std::string stored;
        // How many templates survive the reading. One damaged record costs only itself: in that
        // case index 9 is off a 6-well plate, and the good record beside it is still read.
        size_t templatesRead;
        // Whether the original text must be copied before it is replaced. That holds as soon as
        // any part was lost, but not where a member is merely absent and reads as empty.
        bool keptAside;
    };
    const Case cases[] = {
        {"not JSON", "{oops", 0, true},
        {"another version", "{\"state\":{\"templates\":[" + good + "]},\"version\":1}", 0, true},
        {"no version", "{\"state\":{\"templates\":[" + good + "]}}", 0, true},
        {"templates not a list", "{\"state\":{\"templates\":{}},\"version\":0}", 0, true},
        {"one damaged record among good ones",
         "{\"state\":{\"templates\":[" + good
             + ",{\"id\":\"b\",\"name\":\"B\",\"format\":6,\"assignments\":{\"9\":{\"role\":\"blank\"}},\"createdAt\":\"t\"}]},\"version\":0}",
         1, true},
        {"a readable record without assignments",
         "{\"state\":{\"templates\":[{\"id\":\"c\",\"name\":\"C\",\"format\":96,\"createdAt\":\"t\"}]},\"version\":0}",
         1, false},
        {"no templates member", "{\"state\":{},\"version\":0}", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlakyStorage storage;
        storage.items[kKey] = c.stored;
        TemplateStore store(&storage);
        EXPECT_EQ(store.state().templates.size(), c.templatesRead);
        // The side copy waits for the first save; merely opening the store must leave the storage
        // alone.
        EXPECT_EQ(storage.items.size(), 1u); // reading writes nothing
        store.saveTemplate("new", 96, {});
        // The key ends in the time of the copy, which the fixed clock makes predictable.
        const std::string sideKey = std::string(kTemplatesUnreadablePrefix) + "2025-03-01T09:30:00.000Z";
        if (c.keptAside) {
            ASSERT_EQ(storage.items.count(sideKey), 1u);
            EXPECT_EQ(storage.items[sideKey], c.stored);
        } else {
            EXPECT_EQ(storage.items.count(sideKey), 0u);
        }
        // Only once: the next rewrite copies nothing more.
        storage.items.erase(sideKey);
        store.saveTemplate("newer", 96, {});
        EXPECT_EQ(storage.items.count(sideKey), 0u);
        // The two saves come on top of what was read, so the damaged record case ends with 1 + 2 =
        // 3.
        EXPECT_EQ(TemplateStore(&storage).state().templates.size(), c.templatesRead + 2);
    }
}

TEST(TemplateStore, WorksInMemoryWithoutUsableStorage)
{
    // A null storage is allowed: the store works, but nothing outlives it.
    TemplateStore none(nullptr);
    EXPECT_FALSE(none.persistent());
    none.saveTemplate("kept", 96, {});
    EXPECT_EQ(none.state().templates.size(), 1u);

    FlakyStorage storage;
    storage.failWrites = true;
    // Unreadable text forces a side copy before the rewrite. As that copy cannot be written, the
    // rewrite must not happen either.
    storage.items[kKey] = "garbage";
    TemplateStore store(&storage);
    store.saveTemplate("kept", 96, {});
    EXPECT_EQ(store.state().templates.size(), 1u);
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(storage.items[kKey], "garbage"); // never overwritten without its copy
    storage.failWrites = false;
    // The save after a failure writes the whole list, so "kept", until now only in memory, reaches
    // the storage along with "again".
    store.saveTemplate("again", 96, {});
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(TemplateStore(&storage).state().templates.size(), 2u);
    EXPECT_EQ(storage.items.size(), 2u); // the list and the side copy
}

} // namespace
} // namespace kestrine
