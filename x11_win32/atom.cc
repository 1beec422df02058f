// Atoms of the Xlib subset: names interned on demand, numbered from 100 in the order of
// first request. The tables outlive XCloseDisplay, so an atom keeps its number for the
// life of the process.
#include <cstdlib>
#include <cstring>

#include "x11_win32/internal.h"

namespace x11w {
std::map<std::string, Atom> g_atoms;
std::map<Atom, std::string> g_atom_names;
Atom g_next_atom = 100;
}  // namespace x11w

// The atom of `atom_name`; a new number unless only_if_exists, which answers None.
Atom XInternAtom(Display* /*display*/, const char* atom_name, Bool only_if_exists) {
  XLock lock(g_mu);
  if (!atom_name) return None;
  auto it = g_atoms.find(atom_name);
  if (it != g_atoms.end()) return it->second;
  if (only_if_exists) return None;
  Atom atom = g_next_atom++;
  g_atoms.emplace(atom_name, atom);
  g_atom_names.emplace(atom, atom_name);
  return atom;
}

// A malloc'd copy of the atom's name (release with XFree), or null for an unknown atom.
char* XGetAtomName(Display* /*display*/, Atom atom) {
  XLock lock(g_mu);
  auto it = g_atom_names.find(atom);
  if (it == g_atom_names.end()) return nullptr;
  char* copy = static_cast<char*>(std::malloc(it->second.size() + 1));
  if (copy) std::memcpy(copy, it->second.c_str(), it->second.size() + 1);
  return copy;
}
