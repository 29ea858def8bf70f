/* The floor of an idle pass: every 200 ms, the reads that one pass of the
   polling loop makes, each with one system call of its own, and nothing
   else. The benchmark runs it beside the program and names the places
   (resolved once; the program follows the pointers on every pass).

   Usage: omsi-boden PID ADDRESS:LENGTH ...   addresses in hex, lengths 1-8
          omsi-boden -                        no simulator: the pause alone */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>

enum { kHoechstens = 64, kGroesste = 8 };

static int ortLesen(const char* text, struct iovec* ort) {
  char* ende = NULL;
  const unsigned long long adresse = strtoull(text, &ende, 16);
  if (ende == text || *ende != ':') return 0;
  const unsigned long laenge = strtoul(ende + 1, &ende, 10);
  if (*ende != '\0' || laenge == 0 || laenge > kGroesste) return 0;
  ort->iov_base = (void*)(uintptr_t)adresse;
  ort->iov_len = laenge;
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2 || argc - 2 > kHoechstens) {
    fputs("usage: omsi-boden PID|- [ADDRESS:LENGTH ...]\n", stderr);
    return 2;
  }
  const pid_t pid = strcmp(argv[1], "-") == 0 ? 0 : (pid_t)atoi(argv[1]);
  struct iovec fern[kHoechstens];
  const int anzahl = pid == 0 ? 0 : argc - 2;
  for (int i = 0; i < anzahl; ++i) {
    if (!ortLesen(argv[i + 2], &fern[i])) {
      fprintf(stderr, "omsi-boden: bad place %s\n", argv[i + 2]);
      return 2;
    }
  }
  unsigned char wert[kGroesste];
  const struct timespec pause = {0, 200 * 1000 * 1000};
  for (;;) {
    for (int i = 0; i < anzahl; ++i) {
      struct iovec lokal = {wert, fern[i].iov_len};
      if (process_vm_readv(pid, &lokal, 1, &fern[i], 1, 0) < 0) {
        perror("omsi-boden: process_vm_readv");
        return 1;
      }
    }
    clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, NULL);
  }
}
