// The few WASI calls the C++ standard library makes in the game: the clock and the random
// source (for the seed of the piece dealer) and standard error. Nothing else is provided;
// there are no files.
const badFile = 8;  // errno EBADF

export function wasiImports(memory) {
  const view = () => new DataView(memory().buffer);
  let errorText = '';
  return {
    clock_time_get(clockId, precision, timeOut) {
      const milliseconds = clockId === 0 ? Date.now() : performance.now();
      view().setBigUint64(timeOut, BigInt(Math.round(milliseconds * 1e6)), true);
      return 0;
    },
    random_get(at, length) {
      // getRandomValues takes at most 64 KiB at a time.
      for (let done = 0; done < length; done += 65536) {
        crypto.getRandomValues(new Uint8Array(memory().buffer, at + done, Math.min(65536, length - done)));
      }
      return 0;
    },
    fd_write(fd, iovs, iovsLength, writtenOut) {
      if (fd !== 1 && fd !== 2) return badFile;
      let written = 0;
      for (let i = 0; i < iovsLength; i++) {
        const at = view().getUint32(iovs + i * 8, true);
        const length = view().getUint32(iovs + i * 8 + 4, true);
        errorText += new TextDecoder().decode(new Uint8Array(memory().buffer, at, length));
        written += length;
      }
      // Whole lines go to the console, where a program's standard error would.
      const lines = errorText.split('\n');
      errorText = lines.pop();
      for (const line of lines) console.error(line);
      view().setUint32(writtenOut, written, true);
      return 0;
    },
    fd_seek() {
      return badFile;
    },
    fd_close() {
      return badFile;
    },
  };
}
