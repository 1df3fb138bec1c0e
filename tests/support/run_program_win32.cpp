/*
 * Runs a child with CreateProcessW and collects its output through two inheritable pipes, each
 * drained by its own thread. The arguments are first joined into one quoted command line, and the
 * environment is rebuilt as one block with the changes merged in. The main thread waits for the
 * process, ends it when the time is up, and joins the readers before it returns the result they
 * write into. Handle closes the system handles on every way out.
 */
#include <windows.h>

#include <cwctype>
#include <map>
#include <stdexcept>
#include <thread>

#include "Core/Platform/wide_text.hpp"
#include "support/run_program.hpp"

namespace test_support {

namespace {

using Core::Platform::to_utf8;
using Core::Platform::to_wide;

/// One argument quoted as the C runtime splits the command line again.
std::wstring quote_argument(const std::wstring& arg) {
    // An empty argument needs quotes or it would vanish from the command line. Backslashes alone
    // need none, so C:\tmp passes unchanged.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        // Held back until the next character shows whether they stand before a quote: in a\b c the
        // one backslash is written once, in a\"b it becomes three before the quote.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::wstring upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

/// The current environment with the changes applied, as a block for
/// CreateProcessW (names compared without regard to case).
std::wstring environment_block(const std::map<std::string, std::optional<std::string>>& changes) {
    // The key only serves matching and order; the entry keeps the spelling of the name, so a
    // change to Path replaces PATH instead of adding a second one.
    std::map<std::wstring, std::wstring> variables;  // by upper-case name
    wchar_t* current = GetEnvironmentStringsW();
    // The block is a run of null-terminated strings that ends with an empty one.
    for (const wchar_t* p = current; *p != L'\0'; p += wcslen(p) + 1) {
        const std::wstring entry(p);
        const std::size_t eq = entry.find(L'=', 1);  // "=C:=C:\x" entries begin with '='
        if (eq == std::wstring::npos) continue;
        variables[upper(entry.substr(0, eq))] = entry;
    }
    FreeEnvironmentStringsW(current);
    for (const auto& [name, value] : changes) {
        const std::wstring wide_name = to_wide(name);
        if (value) {
            variables[upper(wide_name)] = wide_name + L"=" + to_wide(*value);
        } else {
            variables.erase(upper(wide_name));
        }
    }
    std::wstring block;
    for (const auto& [key, entry] : variables) {
        block += entry;
        block += L'\0';
    }
    // One more null closes the block: A=1 and B=2 give A=1, null, B=2, null, null.
    block += L'\0';
    return block;
}

// Sole owner of a system handle, closed once at reset or destruction; copying is deleted because
// two owners would close it twice.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    // For calls that store a new handle here. The object must be empty, as a handle already held
    // would be overwritten without being closed.
    HANDLE* out() { return &h_; }
    void reset() {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, while an unset handle is null, so
        // both are left alone.
        if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = nullptr;
    }

  private:
    HANDLE h_ = nullptr;
};

// Returns when ReadFile fails, which happens once the last writing end is closed and the pipe is
// empty.
void drain(HANDLE pipe, std::string* sink) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) sink->append(buffer, n);
}

}  // namespace

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle out_read, out_write, err_read, err_write;
    if (!CreatePipe(out_read.out(), out_write.out(), &inherit, 0) ||
        !CreatePipe(err_read.out(), err_write.out(), &inherit, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    // The reading ends stay with the parent; only the writing ends and the null input are meant
    // for the child.
    SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
    Handle null_in(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr));

    // The program comes first because the child takes the first word as its argv[0].
    std::wstring command_line = quote_argument(to_wide(program));
    for (const std::string& a : args) command_line += L" " + quote_argument(to_wide(a));
    std::wstring environment = environment_block(options.env);
    const std::wstring cwd = to_wide(options.cwd);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_in.get();
    startup.hStdOutput = out_write.get();
    startup.hStdError = err_write.get();
    PROCESS_INFORMATION process{};
    const std::wstring application = to_wide(program);
    // The command line is passed as a writable buffer because CreateProcessW may change it. The
    // TRUE lets the child inherit the handles named in startup.
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                        cwd.empty() ? nullptr : cwd.c_str(), &startup, &process)) {
        ProgramResult failed;
        // The same code the POSIX version gives when the program cannot be started, with both
        // outputs empty.
        failed.exit_code = 127;
        return failed;
    }
    Handle process_handle(process.hProcess);
    Handle thread_handle(process.hThread);
    // Only the child holds the writing ends now, so the reads end with it.
    out_write.reset();
    err_write.reset();

    ProgramResult result;
    // One thread per pipe, so a child that fills one is not stuck while the other is read. Each
    // writes to its own string, so no lock is needed.
    std::thread out_reader(drain, out_read.get(), &result.out);
    std::thread err_reader(drain, err_read.get(), &result.err);
    const DWORD waited = WaitForSingleObject(process_handle.get(),
                                             static_cast<DWORD>(options.timeout_seconds) * 1000);
    bool killed = false;
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(process_handle.get(), 9);
        // TerminateProcess only starts the ending, so wait until the process is really gone.
        WaitForSingleObject(process_handle.get(), INFINITE);
        killed = true;
    }
    // Joined after the process has ended, and before result is read or returned, since the threads
    // append to its strings.
    out_reader.join();
    err_reader.join();
    DWORD code = 0;
    GetExitCodeProcess(process_handle.get(), &code);
    // A timeout gives -9 as on POSIX, in place of the 9 passed to TerminateProcess.
    result.exit_code = killed ? -9 : static_cast<int>(code);
    return result;
}

}  // namespace test_support
