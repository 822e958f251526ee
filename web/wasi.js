// The few WASI calls the C++ standard library makes in the game: standard error, and
// refusals for the file calls it links. Nothing else is provided: there are no files, and
// the clock and the seed come from the page.
const badFile = 8; // errno EBADF

export function wasiImports(memory) {
  const view = () => new DataView(memory().buffer);
  let errorText = '';
  return {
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
