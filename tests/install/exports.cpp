// vp_exports: checks that a shared library exports only what the installed
// headers declare.
//
//   vp_exports INCLUDE_DIR LIBRARY...
//
// The headers under INCLUDE_DIR are read for what they declare: the
// namespaces, the classes they define (a class only declared, `struct X;`,
// declares none of its members) and the names used inside each. Every
// symbol that `nm -D --defined-only` lists for a LIBRARY is demangled and
// must name a member of such a namespace or class whose name appears in it,
// or be the virtual table or type information of such a class. The one
// exception is a weak symbol of the standard library (std::, __gnu_cxx::).
// Each library's figures are printed, with every symbol that breaks the rule;
// the exit status is 1 when there is one.
#include <cxxabi.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Declarations {
  std::set<std::string> scopes;                       // namespaces and defined classes
  std::map<std::string, std::set<std::string>> names;  // the names used in each scope
};

// The header's text without comments, string and character literals and
// preprocessor lines, which declare nothing.
std::string CodeOf(const std::string& text) {
  std::string out;
  size_t i = 0;
  bool line_start = true;
  while (i < text.size()) {
    char c = text[i];
    if (line_start && (c == ' ' || c == '\t')) {
      out += c;
      ++i;
      continue;
    }
    if (line_start && c == '#') {
      while (i < text.size() && !(text[i] == '\n' && text[i - 1] != '\\')) ++i;
      continue;
    }
    line_start = c == '\n';
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
      out += ' ';
    } else if (c == '"' || c == '\'') {
      // A raw string literal ends at its own delimiter.
      if (c == '"' && i > 0 && text[i - 1] == 'R') {
        size_t open = text.find('(', i);
        std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
        size_t end = text.find(close, open);
        i = end == std::string::npos ? text.size() : end + close.size();
      } else if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))) {
        ++i;  // a digit separator, 1'000
        continue;
      } else {
        ++i;
        while (i < text.size() && text[i] != c) i += text[i] == '\\' ? 2u : 1u;
        ++i;
      }
      out += " 0 ";
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::vector<std::string> Tokens(const std::string& code) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < code.size();) {
    unsigned char c = static_cast<unsigned char>(code[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (std::isalpha(c) || c == '_') {
      size_t j = i;
      while (j < code.size() && (std::isalnum(static_cast<unsigned char>(code[j])) || code[j] == '_')) ++j;
      tokens.push_back(code.substr(i, j - i));
      i = j;
    } else if (code.compare(i, 2, "::") == 0) {
      tokens.emplace_back("::");
      i += 2;
    } else {
      tokens.emplace_back(1, code[i]);
      ++i;
    }
  }
  return tokens;
}

bool IsIdentifier(const std::string& t) {
  return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

void ReadHeader(const std::string& code, Declarations& d) {
  std::vector<std::string> t = Tokens(code);
  std::vector<std::string> scope{""};  // the scope each open brace is in
  auto current = [&] { return scope.back(); };
  auto join = [](const std::string& outer, const std::string& name) {
    return outer.empty() ? name : outer + "::" + name;
  };
  for (size_t i = 0; i < t.size(); ++i) {
    const std::string& tok = t[i];
    if (tok == "namespace") {
      std::string path = current();
      size_t j = i + 1;
      bool named = false;
      while (j < t.size() && (IsIdentifier(t[j]) || t[j] == "::")) {
        if (t[j] != "::" && t[j] != "inline") {
          path = join(path, t[j]);
          named = true;
        }
        ++j;
      }
      if (j < t.size() && t[j] == "{") {
        if (!named) path = join(path, "(anonymous namespace)");
        d.scopes.insert(path);
        scope.push_back(path);
        i = j;
      }
      continue;
    }
    if (tok == "class" || tok == "struct" || tok == "union" || tok == "enum") {
      size_t j = i + 1;
      if (tok == "enum" && j < t.size() && (t[j] == "class" || t[j] == "struct")) ++j;
      // Attributes before the name: [[...]], alignas(...).
      while (j < t.size() && (t[j] == "[" || t[j] == "alignas")) {
        int depth = 0;
        do {
          if (t[j] == "[" || t[j] == "(") ++depth;
          if (t[j] == "]" || t[j] == ")") --depth;
          ++j;
        } while (j < t.size() && depth > 0);
      }
      if (j >= t.size() || !IsIdentifier(t[j])) continue;
      std::string name = t[j];
      size_t k = j + 1;
      if (k < t.size() && t[k] == "final") ++k;
      if (k >= t.size() || (t[k] != "{" && t[k] != ":")) continue;  // a use, not a definition
      while (k < t.size() && t[k] != "{" && t[k] != ";") ++k;
      if (k < t.size() && t[k] == "{") {
        std::string path = join(current(), name);
        d.scopes.insert(path);
        d.names[current()].insert(name);
        scope.push_back(path);
        i = k;
      }
      continue;
    }
    if (tok == "{") {
      scope.push_back(current());
    } else if (tok == "}") {
      if (scope.size() > 1) scope.pop_back();
    } else if (IsIdentifier(tok)) {
      d.names[current()].insert(tok);
    }
  }
}

// Removes what lies between the brackets open and close, nested.
std::string WithoutBracketed(const std::string& s, char open, char close) {
  std::string out;
  int depth = 0;
  for (char c : s) {
    if (c == open) {
      ++depth;
    } else if (c == close && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

// The qualified name of the entity a demangled symbol stands for, as its
// components: "vp::platform::Dos::Exit(int)" gives vp, platform, Dos, Exit.
// is_class is set for a class's virtual table or type information.
std::vector<std::string> EntityOf(std::string name, bool& is_class) {
  is_class = false;
  static const std::array<std::pair<const char*, bool>, 9> kPrefixes{{
      {"vtable for ", true},
      {"VTT for ", true},
      {"typeinfo for ", true},
      {"typeinfo name for ", true},
      {"guard variable for ", false},
      {"non-virtual thunk to ", false},
      {"virtual thunk to ", false},
      {"TLS wrapper function for ", false},
      {"TLS init function for ", false},
  }};
  for (const auto& [prefix, cls] : kPrefixes) {
    if (name.rfind(prefix, 0) == 0) {
      name.erase(0, std::string(prefix).size());
      is_class = cls;
      break;
    }
  }
  for (size_t at; (at = name.find("[abi:")) != std::string::npos;) {
    name.erase(at, name.find(']', at) - at + 1);
  }
  // An operator is named by the word alone: what follows it may hold any
  // bracket.
  std::string op_scope;
  bool is_operator = false;
  for (size_t at = 0; (at = name.find("operator", at)) != std::string::npos; at += 8) {
    bool starts = at == 0 || name[at - 1] == ':' || name[at - 1] == ' ';
    bool ends = at + 8 >= name.size() || !std::isalnum(static_cast<unsigned char>(name[at + 8]));
    if (starts && ends) {
      op_scope = name.substr(0, at);
      is_operator = true;
      break;
    }
  }
  if (is_operator) {
    name = op_scope;
  } else {
    // The parameter list (and what follows it: the function of a local
    // static, const) goes, then the template arguments.
    std::string no_args = WithoutBracketed(name, '<', '>');
    size_t paren = no_args.find('(');
    if (paren != std::string::npos) no_args.erase(paren);
    name = no_args;
  }
  name = WithoutBracketed(name, '<', '>');
  // A template function's demangled name begins with its return type.
  if (size_t space = name.rfind(' '); space != std::string::npos) name.erase(0, space + 1);
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    size_t sep = name.find("::", start);
    parts.push_back(name.substr(start, sep - start));
    if (sep == std::string::npos) break;
    start = sep + 2;
  }
  if (is_operator) parts.back() = "operator";
  return parts;
}

std::string Demangle(const std::string& mangled) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> d(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  return status == 0 && d ? std::string(d.get()) : mangled;
}

int CheckLibrary(const std::string& library, const Declarations& decl) {
  std::string command = "nm -D --defined-only '" + library + "'";
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) {
    std::cerr << "vp_exports: cannot run " << command << "\n";
    return 2;
  }
  int total = 0, declared = 0, weak_std = 0;
  std::vector<std::string> internal;
  std::array<char, 8192> line{};
  while (fgets(line.data(), line.size(), pipe.get())) {
    std::istringstream in(line.data());
    std::string address, type, mangled;
    in >> address >> type >> mangled;
    if (mangled.empty()) {  // no address: "type name"
      mangled = type;
      type = address;
    }
    if (mangled.empty()) continue;
    ++total;
    std::string demangled = Demangle(mangled);
    bool is_class = false;
    std::vector<std::string> parts = EntityOf(demangled, is_class);
    bool weak = type == "W" || type == "w" || type == "V" || type == "v" || type == "u";
    if (parts.front() == "std" || parts.front() == "__gnu_cxx") {
      if (weak) {
        ++weak_std;
        continue;
      }
      internal.push_back(type + " " + demangled + "  (a standard-library symbol that is not weak)");
      continue;
    }
    bool ok;
    std::string whole;
    for (const std::string& p : parts) whole += (whole.empty() ? "" : "::") + p;
    if (is_class) {
      ok = decl.scopes.count(whole) > 0;
    } else {
      std::string scope = whole.substr(0, whole.size() - parts.back().size());
      if (scope.size() >= 2) scope.erase(scope.size() - 2);
      std::string member = parts.back();
      if (!member.empty() && member[0] == '~') member.erase(0, 1);
      auto names = decl.names.find(scope);
      // A class's constructors and destructor may be implicit: its name is
      // enough.
      bool special = parts.size() > 1 && member == parts[parts.size() - 2];
      ok = parts.size() > 1 && decl.scopes.count(scope) > 0 &&
           (member == "operator" || special ||
            (names != decl.names.end() && names->second.count(member) > 0));
    }
    if (ok) {
      ++declared;
    } else {
      internal.push_back(type + " " + demangled);
    }
  }
  std::cout << library << ": " << total << " defined dynamic symbols: " << declared
            << " declared by the installed headers, " << weak_std
            << " weak standard-library ones, " << internal.size() << " internal\n";
  for (const std::string& s : internal) std::cout << "  internal: " << s << "\n";
  return internal.empty() && total > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: vp_exports INCLUDE_DIR LIBRARY...\n";
    return 2;
  }
  Declarations decl;
  int headers = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
    if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ReadHeader(CodeOf(text.str()), decl);
    ++headers;
  }
  if (headers == 0) {
    std::cerr << "vp_exports: no headers under " << argv[1] << "\n";
    return 2;
  }
  int status = 0;
  for (int i = 2; i < argc; ++i) status = std::max(status, CheckLibrary(argv[i], decl));
  return status;
}
