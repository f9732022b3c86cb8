// The program of a room linked alone (tests/layers/CMakeLists.txt): its
// objects only have to link.
int main() {
  return 0;
}
