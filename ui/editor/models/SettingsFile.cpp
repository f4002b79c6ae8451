/*
 * Reads and writes a flat key-to-text XML settings file that every editor instance shares,
 * checking whatever stands at its path before trusting it. readSmallRegularFile fetches bounded
 * bytes, readFile validates and parses them into a case-sensitive map, and writeValue merges one
 * key into a fresh read before writing the whole file. createSettings builds an
 * ApplicationProperties whose default file only serves as the path handed to readSetting and
 * writeSetting.
 */
#include "ui/editor/models/SettingsFile.h"

#include "processor/StateDocument.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace qvl
{
namespace settings
{
namespace
{
const juce::String propertiesTag ("PROPERTIES");
const juce::String valueTag ("VALUE");
const juce::Identifier nameAttribute ("name");
const juce::Identifier valueAttribute ("val");

// A function-local static, so the override exists before any caller needs it; an empty File means
// no override.
juce::File& fileOverride()
{
    static juce::File file;
    return file;
}

// The bytes of a regular file of at most the maximum size; empty for anything else.
juce::MemoryBlock readSmallRegularFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // Non-blocking, so that a FIFO opens at once; a link loop fails to open.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};

    struct stat status {};
    // fstat on the open descriptor checks the very file that will be read, not the path a second
    // time; a directory, device or oversize file yields empty bytes.
    if (::fstat (fd, &status) == 0 && S_ISREG (status.st_mode) && status.st_size <= maximumFileSize)
    {
        char buffer[4096];
        for (;;)
        {
            const auto n = ::read (fd, buffer, sizeof (buffer));
            // Zero is end of file and a negative result is an error; either one ends the read with
            // the bytes gathered so far.
            if (n <= 0)
                break;

            bytes.append (buffer, (size_t) n);
            // The file can grow after fstat; crossing the limit while reading discards everything,
            // so a file that reaches 70 KB returns nothing.
            if ((int64_t) bytes.getSize() > maximumFileSize)
            {
                bytes.reset();
                break;
            }
        }
    }

    ::close (fd);
#else
    if (file.existsAsFile() && file.getSize() <= maximumFileSize)
        file.loadFileAsData (bytes);
#endif
    return bytes;
}
} // namespace

juce::File getFile()
{
    if (fileOverride() != juce::File())
        return fileOverride();

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("ZuvoAudio")
        .getChildFile ("quorvel.settings");
}

void setFileForTesting (const juce::File& file)
{
    fileOverride() = file;
}

juce::StringPairArray readFile (const juce::File& file)
{
    // false makes keys compare case-sensitively, matching ignoreCaseOfKeyNames in createSettings.
    juce::StringPairArray values (false);
    const auto bytes = readSmallRegularFile (file);
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto length = bytes.getSize();

    // Empty bytes or an embedded NUL end the parse with no values.
    if (length == 0 || std::find (text, text + length, '\0') != text + length)
        return values;

    if (! juce::CharPointer_UTF8::isValidString (text, (int) length) || ! exl::StateDocument::isAcceptableMarkup (text, length))
        return values;

    const auto root = juce::XmlDocument::parse (juce::String::fromUTF8 (text, (int) length));
    if (root == nullptr || ! root->hasTagName (propertiesTag))
        return values;

    // Entries with an empty name are dropped; a repeated name keeps its last value.
    for (auto* entry : root->getChildWithTagNameIterator (valueTag))
    {
        const auto name = entry->getStringAttribute (nameAttribute);
        if (name.isNotEmpty())
            values.set (name, entry->getStringAttribute (valueAttribute));
    }

    return values;
}

bool writeValue (const juce::File& file, const juce::String& key, const juce::String& value)
{
    // A folder standing at the path is the user's; it is left alone.
    if (file.isDirectory() && ! file.isSymbolicLink())
        return false;

    // The current contents are read again here, so keys that other instances set since the last
    // read are kept and not overwritten by a stale copy.
    auto values = readFile (file);
    values.set (key, value);

    juce::XmlElement document (propertiesTag);
    for (const auto& name : values.getAllKeys())
    {
        auto* entry = document.createNewChildElement (valueTag);
        entry->setAttribute (nameAttribute, name);
        entry->setAttribute (valueAttribute, values[name]);
    }

    // Fails when the folder can't be created; a folder that already exists passes.
    if (! file.getParentDirectory().createDirectory())
        return false;

    // Written beside the file and renamed over it, so a reader never sees half a file.
    return document.writeTo (file);
}
} // namespace settings

std::unique_ptr<juce::ApplicationProperties> createSettings()
{
    const auto file = settings::getFile();

    juce::PropertiesFile::Options options;
    options.applicationName = "quorvel";
    options.filenameSuffix = "settings";
    // An absolute folder, so that the options name the file above on every platform.
    options.folderName = file.getParentDirectory().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    // Case-sensitive keys, the same way readFile compares them.
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    auto properties = std::make_unique<juce::ApplicationProperties>();
    properties->setStorageParameters (options);
    return properties;
}

juce::var readSetting (juce::ApplicationProperties& properties, const juce::Identifier& key)
{
    const auto values = settings::readFile (properties.getStorageParameters().getDefaultFile());
    const auto text = values[key.toString()];

    // An empty stored text reads as void, the same as a missing key.
    if (text.isEmpty())
        return {};

    return text;
}

bool writeSetting (juce::ApplicationProperties& properties, const juce::Identifier& key, const juce::String& value)
{
    return settings::writeValue (properties.getStorageParameters().getDefaultFile(), key.toString(), value);
}
} // namespace qvl
