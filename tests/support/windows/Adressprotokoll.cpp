// Stands in for the browser in the tests of the notification area's menu:
// registered as the handler of http addresses, it appends the address it
// is given to a file instead of opening it.
//
//   omsi-adressprotokoll.exe FILE ADDRESS
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::FILE* datei = std::fopen(argv[1], "ab");
  if (datei == nullptr) return 1;
  std::fprintf(datei, "%s\n", argv[2]);
  return std::fclose(datei) == 0 ? 0 : 1;
}
