#include "updater/InstallJournal.h"

#include "updater/DiskFlush.h"
#include "updater/PrivateFile.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* header = "korvelUpgrade journal 1";

// Tabs, line ends and the escape itself never reach a journal line raw.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            static const char digits[] = "0123456789ABCDEF";
            out += '%';
            out += digits[static_cast<unsigned char>(c) >> 4];
            out += digits[static_cast<unsigned char>(c) & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const std::string hex = text.substr(i + 1, 2);
        if (hex.size() != 2 || hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
            return std::nullopt;
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
        i += 2;
    }
    return out;
}

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// A journalled path stays below the updater folder whatever the file says.
bool safeRelative(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return false;
    for (const fs::path& part : fs::u8path(path))
        if (part == "..")
            return false;
    return true;
}

bool present(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

std::string entryLine(const JournalEntry& entry)
{
    return std::string("entry\t") + (entry.hasOld ? '1' : '0') + (entry.hasNew ? '1' : '0') + '\t' +
           escaped(entry.target) + '\t' + escaped(entry.staged) + '\t' + escaped(entry.aside);
}

} // namespace

InstallJournal::InstallJournal(UpgradeLog log, std::string updaterFolder)
    : m_log(std::move(log)), m_folder(std::move(updaterFolder))
{
}

std::string InstallJournal::full(const std::string& relative) const
{
    return m_folder + relative;
}

void InstallJournal::notify(const std::string& point) const
{
    if (m_observer)
        m_observer(point);
}

bool InstallJournal::pending() const
{
    return present(fs::u8path(full(fileName)));
}

bool InstallJournal::record(const std::string& line) const
{
    notify("record " + line.substr(0, line.find('\n')));
    const fs::path path = fs::u8path(full(fileName));
    std::error_code error;
    const std::uintmax_t before = present(path) ? fs::file_size(path, error) : 0;
    bool written = false;
    const std::string text = line + '\n';
    if (!present(path)) {
        // Made new, never through a link planted under its name.
        const PrivateFile::Handle file = PrivateFile::create(path);
        written = file != PrivateFile::none && PrivateFile::writeAll(file, text.data(), text.size());
        if (file != PrivateFile::none)
            written = PrivateFile::close(file) && written;
    } else if (fs::is_regular_file(fs::symlink_status(path, error))) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << text;
        out.flush();
        written = out.good();
        out.close();
        written = written && !out.fail();
    }
    written = written && DiskFlush::toDisk(path.u8string(), false);
    if (!written) {
        // A torn line must not glue itself to the next record.
        fs::resize_file(path, before, error);
        m_log.write("Cannot write the journal " + path.u8string());
    }
    return written;
}

bool InstallJournal::rename(const std::string& from, const std::string& to, const std::string& label) const
{
    notify("rename " + label);
    std::error_code error;
    fs::rename(fs::u8path(full(from)), fs::u8path(full(to)), error);
    if (error) {
        m_log.write("Cannot rename " + full(from) + " to " + full(to) + ": " + error.message());
        return false;
    }
    notify("renamed " + label);
    return true;
}

bool InstallJournal::writeStaged(const JournalEntry& entry) const
{
    notify("write new " + entry.target);
    const fs::path staged = fs::u8path(full(entry.staged));
    std::ifstream in(fs::u8path(full(entry.source)), std::ios::binary);
    const PrivateFile::Handle file = PrivateFile::create(staged);
    bool good = in.is_open() && file != PrivateFile::none;
    std::vector<char> buffer(64 * 1024);
    while (good && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0 && !PrivateFile::writeAll(file, buffer.data(), static_cast<std::size_t>(got)))
            good = false;
    }
    if (in.bad() || (good && !in.eof()))
        good = false;
    if (file != PrivateFile::none && !PrivateFile::close(file))
        good = false;
    good = good && DiskFlush::toDisk(staged.u8string(), false);
    if (!good)
        m_log.write("Cannot write " + full(entry.target) + " (as " + staged.u8string() + ")");
    return good;
}

bool InstallJournal::writeManifest(const JournalPlan& plan) const
{
    const std::string next = nextFolderOf(plan.previousFolder);
    const fs::path path = fs::u8path(full(next + "/" + manifestName));
    notify("write " + next + "/" + manifestName);
    std::ostringstream text;
    for (const JournalEntry& entry : plan.entries)
        text << (entry.hasOld ? '1' : '0') << (entry.hasNew ? '1' : '0') << '\t' << escaped(entry.target) << '\n';
    const std::string bytes = text.str();
    const PrivateFile::Handle file = PrivateFile::create(path);
    bool good = file != PrivateFile::none && PrivateFile::writeAll(file, bytes.data(), bytes.size());
    if (file != PrivateFile::none && !PrivateFile::close(file))
        good = false;
    good = good && DiskFlush::toDisk(path.u8string(), false);
    if (!good)
        m_log.write("Cannot write " + path.u8string());
    return good;
}

std::optional<std::vector<JournalEntry>> InstallJournal::readManifest(const std::string& updaterFolder,
                                                                      const std::string& previousFolder)
{
    std::ifstream in(fs::u8path(updaterFolder + previousFolder + "/" + manifestName), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<JournalEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.size() != 2 || fields[0].size() != 2)
            return std::nullopt;
        JournalEntry entry;
        entry.hasOld = fields[0][0] == '1';
        entry.hasNew = fields[0][1] == '1';
        const std::optional<std::string> target = unescaped(fields[1]);
        if (!target || !safeRelative(*target))
            return std::nullopt;
        entry.target = *target;
        entries.push_back(entry);
    }
    return entries;
}

std::optional<InstallJournal::State> InstallJournal::read() const
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(fs::u8path(full(fileName)), error)))
        return std::nullopt;
    std::ifstream in(fs::u8path(full(fileName)), std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    State state;
    std::string::size_type start = 0;
    bool first = true;
    // Only whole lines count: a record torn by the end of a run was not made.
    for (auto end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        if (first) {
            if (line != header)
                return state;
            first = false;
            continue;
        }
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields[0] == "what" && fields.size() == 2) {
            state.plan.what = unescaped(fields[1]).value_or(std::string());
        } else if (fields[0] == "previous" && fields.size() == 2) {
            const std::optional<std::string> folder = unescaped(fields[1]);
            if (!folder || !safeRelative(*folder))
                return std::nullopt;
            state.plan.previousFolder = *folder;
        } else if (fields[0] == "entry" && fields.size() == 5 && fields[1].size() == 2) {
            JournalEntry entry;
            entry.hasOld = fields[1][0] == '1';
            entry.hasNew = fields[1][1] == '1';
            const auto target = unescaped(fields[2]), staged = unescaped(fields[3]), aside = unescaped(fields[4]);
            if (!target || !staged || !aside || !safeRelative(*target) || !safeRelative(*aside) ||
                (entry.hasNew && !safeRelative(*staged)))
                return std::nullopt;
            entry.target = *target;
            entry.staged = *staged;
            entry.aside = *aside;
            state.plan.entries.push_back(entry);
        } else if (line == "planned") {
            state.planned = !state.plan.previousFolder.empty();
        } else if (line == "staged") {
            state.staged = state.planned;
        } else if (line == "done") {
            state.done = state.staged;
        } else if (line == "back") {
            state.back = true;
        }
        // "aside N" and "in N" say where a run was; the files say what it did.
    }
    return state;
}

void InstallJournal::dropStaging(const JournalPlan& plan) const
{
    std::error_code error;
    for (const JournalEntry& entry : plan.entries) {
        if (!entry.hasNew || entry.staged.empty())
            continue;
        const fs::path staged = fs::u8path(full(entry.staged));
        if (fs::symlink_status(staged, error).type() == fs::file_type::regular)
            fs::remove(staged, error);
    }
    if (!plan.previousFolder.empty()) {
        notify("remove " + nextFolderOf(plan.previousFolder));
        fs::remove_all(fs::u8path(full(nextFolderOf(plan.previousFolder))), error);
    }
}

// Each entry's files tell how far it got: the old file is aside once the
// aside path exists, the new one in once its staged name is gone.
bool InstallJournal::forward(const JournalPlan& plan) const
{
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const JournalEntry& entry = plan.entries[i];
        const std::string number = std::to_string(i);
        if (entry.hasOld && !present(fs::u8path(full(entry.aside)))) {
            if (!present(fs::u8path(full(entry.target)))) {
                m_log.write("Neither " + full(entry.target) + " nor its old copy is there");
                return false;
            }
            if (!record("aside " + number) || !rename(entry.target, entry.aside, "aside " + number))
                return false;
        }
        if (entry.hasNew && present(fs::u8path(full(entry.staged)))) {
            if (!record("in " + number) || !rename(entry.staged, entry.target, "in " + number))
                return false;
        } else if (entry.hasNew && !present(fs::u8path(full(entry.target)))) {
            m_log.write("The new " + full(entry.target) + " is missing");
            return false;
        }
    }
    return true;
}

bool InstallJournal::backward(const JournalPlan& plan) const
{
    bool whole = true;
    for (std::size_t k = plan.entries.size(); k-- > 0;) {
        const JournalEntry& entry = plan.entries[k];
        const std::string number = std::to_string(k);
        const bool stagedThere = entry.hasNew && present(fs::u8path(full(entry.staged)));
        if (entry.hasNew && !stagedThere && present(fs::u8path(full(entry.target)))) {
            if (!rename(entry.target, entry.staged, "out " + number)) {
                whole = false;
                continue;
            }
        }
        if (entry.hasOld && present(fs::u8path(full(entry.aside))) && !present(fs::u8path(full(entry.target)))) {
            if (!rename(entry.aside, entry.target, "back " + number))
                whole = false;
        }
    }
    return whole;
}

bool InstallJournal::finish(const JournalPlan& plan) const
{
    std::error_code error;
    // The renamed entries reach the disk before the journal that describes them goes.
    std::set<std::string> folders;
    for (const JournalEntry& entry : plan.entries) {
        folders.insert(fs::u8path(full(entry.target)).parent_path().u8string());
        folders.insert(fs::u8path(full(entry.aside)).parent_path().u8string());
    }
    for (const std::string& folder : folders)
        DiskFlush::toDisk(folder, true);

    const fs::path previous = fs::u8path(full(plan.previousFolder));
    const fs::path next = fs::u8path(full(nextFolderOf(plan.previousFolder)));
    if (present(next)) {
        notify("remove " + plan.previousFolder);
        fs::remove_all(previous, error);
        if (error) {
            m_log.write("Cannot remove " + previous.u8string() + ": " + error.message());
            return false;
        }
        if (!rename(nextFolderOf(plan.previousFolder), plan.previousFolder, "previous"))
            return false;
        DiskFlush::toDisk(previous.parent_path().u8string(), true);
    }
    notify("remove journal");
    fs::remove(fs::u8path(full(fileName)), error);
    DiskFlush::toDisk(m_folder, true);
    return !error;
}

InstallJournal::Recovery InstallJournal::recover() const
{
    if (!pending())
        return Recovery::None;
    const std::string path = full(fileName);
    const std::optional<State> state = read();
    if (!state) {
        m_log.write("Journal " + path + " cannot be read; the installation is left as it is");
        return Recovery::Failed;
    }
    const std::string what = state->plan.what.empty() ? std::string("installation") : state->plan.what;
    std::error_code error;
    if (!state->planned) {
        // Nothing was staged before the plan was whole.
        fs::remove(fs::u8path(path), error);
        m_log.write("Interrupted " + what + " rolled back: nothing had changed");
        return error ? Recovery::Failed : Recovery::RolledBack;
    }
    if (state->done) {
        if (!finish(state->plan)) {
            m_log.write("Interrupted " + what + " could not be finished; the journal " + path + " is kept");
            return Recovery::Failed;
        }
        m_log.write("Interrupted " + what + " rolled forward: the new files are installed");
        return Recovery::RolledForward;
    }
    if (state->staged && !state->back) {
        if (forward(state->plan) && record("done") && finish(state->plan)) {
            m_log.write("Interrupted " + what + " rolled forward: the new files are installed");
            return Recovery::RolledForward;
        }
        record("back");
    }
    // Before the staging was whole nothing was renamed: the targets are the old files.
    if (state->staged && !backward(state->plan)) {
        m_log.write("Interrupted " + what + " could not be rolled back; the journal " + path + " is kept");
        return Recovery::Failed;
    }
    notify("remove journal");
    fs::remove(fs::u8path(path), error);
    dropStaging(state->plan);
    m_log.write("Interrupted " + what + " rolled back: the old files are in place");
    return error ? Recovery::Failed : Recovery::RolledBack;
}

InstallJournal::Result InstallJournal::install(const JournalPlan& plan) const
{
    std::error_code error;
    const std::string next = nextFolderOf(plan.previousFolder);
    // What an earlier run left there is no journal's: the kept folder is the other one.
    fs::remove_all(fs::u8path(full(next)), error);

    std::string text =
        std::string(header) + "\nwhat\t" + escaped(plan.what) + "\nprevious\t" + escaped(plan.previousFolder);
    for (const JournalEntry& entry : plan.entries)
        text += "\n" + entryLine(entry);
    text += "\nplanned";
    auto giveUp = [&](bool staged) {
        if (staged) {
            record("back");
            if (!backward(plan)) {
                m_log.write("The " + plan.what + " could not be rolled back; the journal " + full(fileName) +
                            " is kept for the next run");
                return Result::Failed;
            }
        }
        notify("remove journal");
        fs::remove(fs::u8path(full(fileName)), error);
        dropStaging(plan);
        m_log.write("The " + plan.what + " was rolled back: the old files are in place");
        return Result::RolledBack;
    };
    if (!record(text))
        return giveUp(false);

    for (const JournalEntry& entry : plan.entries) {
        const fs::path asideFolder = fs::u8path(full(entry.aside)).parent_path();
        fs::create_directories(asideFolder, error);
        if (error) {
            m_log.write("Cannot make " + asideFolder.u8string() + ": " + error.message());
            return giveUp(false);
        }
        if (!entry.hasNew)
            continue;
        const fs::path targetFolder = fs::u8path(full(entry.target)).parent_path();
        fs::create_directories(targetFolder, error);
        if (error) {
            m_log.write("Cannot make " + targetFolder.u8string() + ": " + error.message());
            return giveUp(false);
        }
        if (!writeStaged(entry))
            return giveUp(false);
    }
    if (!writeManifest(plan) || !record("staged"))
        return giveUp(false);
    if (!forward(plan) || !record("done"))
        return giveUp(true);
    if (!finish(plan)) {
        m_log.write("The " + plan.what + " is in place, but the journal " + full(fileName) +
                    " could not be closed; the next run finishes it");
        return Result::Failed;
    }
    return Result::Installed;
}
