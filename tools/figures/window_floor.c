/* The window's floor: the least a program can do to put the window's pictures on an X server.
 * It replays the image requests a recorded run of the window wrote, present by present (see
 * window_trace.py), into a window of its own at the same 70.086 Hz grid: a wait for each
 * refresh moment and one write of that present's requests, on an XCB connection whose socket
 * is then written directly, as the window's own is. It draws nothing, finds no changes and
 * runs no ad, so what it costs is the X work of the window's presents and nothing else.
 *   window_floor PRESENTS WIDTH HEIGHT
 * PRESENTS holds, per present, a 4-byte length (host order) and that many bytes of PutImage
 * requests; the drawable and graphics context in them are replaced by this window's. It runs
 * until it is killed, from the first present again after the last. */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

struct present {
  uint8_t *bytes;
  size_t size;
};

static struct present *load(const char *path, size_t *count) {
  FILE *file = fopen(path, "rb");
  if (!file) {
    perror(path);
    exit(1);
  }
  struct present *presents = NULL;
  size_t n = 0, room = 0;
  uint32_t size;
  while (fread(&size, sizeof size, 1, file) == 1) {
    if (n == room) {
      room = room ? room * 2 : 1024;
      presents = realloc(presents, room * sizeof *presents);
    }
    presents[n].bytes = malloc(size);
    presents[n].size = size;
    if (!presents[n].bytes || fread(presents[n].bytes, 1, size, file) != size) {
      fprintf(stderr, "%s: a present is cut short\n", path);
      exit(1);
    }
    ++n;
  }
  fclose(file);
  if (n == 0) {
    fprintf(stderr, "%s: no presents\n", path);
    exit(1);
  }
  *count = n;
  return presents;
}

/* Points every request of a present at window and gc. */
static void retarget(struct present *present, uint32_t window, uint32_t gc) {
  size_t at = 0;
  while (at + 24 <= present->size) {
    uint16_t units;
    memcpy(&units, present->bytes + at + 2, sizeof units);
    if (present->bytes[at] != 72 || units < 6 || at + units * 4u > present->size) {
      fprintf(stderr, "a present holds a request other than an image\n");
      exit(1);
    }
    memcpy(present->bytes + at + 4, &window, sizeof window);
    memcpy(present->bytes + at + 8, &gc, sizeof gc);
    at += units * 4u;
  }
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: window_floor PRESENTS WIDTH HEIGHT\n");
    return 2;
  }
  size_t count;
  struct present *presents = load(argv[1], &count);
  const uint16_t width = (uint16_t)atoi(argv[2]), height = (uint16_t)atoi(argv[3]);

  xcb_connection_t *connection = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(connection)) {
    fprintf(stderr, "window_floor: no display\n");
    return 1;
  }
  xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const uint32_t window = xcb_generate_id(connection), gc = xcb_generate_id(connection);
  const uint32_t black = screen->black_pixel;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
  xcb_create_gc(connection, gc, window, 0, NULL);
  xcb_map_window(connection, window);
  xcb_flush(connection);
  const int fd = xcb_get_file_descriptor(connection);
  for (size_t i = 0; i < count; ++i) retarget(&presents[i], window, gc);

  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (uint64_t k = 1;; ++k) {
    const int64_t at = start.tv_nsec + (int64_t)(k * 1e9 / 70.086);
    const struct timespec deadline = {start.tv_sec + at / 1000000000, at % 1000000000};
    /* The wait is a poll of the connection to the refresh moment, as the window's is. */
    for (;;) {
      struct timespec now, left;
      clock_gettime(CLOCK_MONOTONIC, &now);
      int64_t ns = (deadline.tv_sec - now.tv_sec) * 1000000000LL + deadline.tv_nsec - now.tv_nsec;
      if (ns <= 0) break;
      left.tv_sec = ns / 1000000000;
      left.tv_nsec = ns % 1000000000;
      struct pollfd in = {fd, POLLIN, 0};
      if (ppoll(&in, 1, &left, NULL) <= 0) break;
      uint8_t errors[32 * 64];
      if (read(fd, errors, sizeof errors) == 0) return 1;
    }
    const struct present *present = &presents[(k - 1) % count];
    size_t done = 0;
    while (done < present->size) {
      const ssize_t wrote = write(fd, present->bytes + done, present->size - done);
      if (wrote > 0) {
        done += (size_t)wrote;
      } else if (wrote < 0 && errno == EAGAIN) {
        struct pollfd out = {fd, POLLOUT, 0};
        poll(&out, 1, -1);
      } else if (!(wrote < 0 && errno == EINTR)) {
        return 1;
      }
    }
  }
}
