// Anchor translation unit of kestrine_core; the code lives in the subsystem
// libraries that this library links.
namespace kestrine {
const char* coreLibraryName()
{
    return "kestrine_core";
}
} // namespace kestrine
