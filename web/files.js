// The page's own files, fetched by the address the build gave each, failing as the
// desktop's embedded file tree words its failures.
import { Fatal } from './fatal.js';
import { facts } from './names.js';

// The response for the file at `path`, relative to the page, asked for at `address`, or
// Fatal.
async function openFile(path, address) {
  const where = `${facts.failures.readFile}: open ${path}`;
  let response;
  try {
    response = await fetch(address);
  } catch (error) {
    throw new Fatal(`${where}: ${error.message}`);
  }
  if (response.status === 404) throw new Fatal(`${where}: ${facts.failures.missingFile}`);
  if (!response.ok) {
    throw new Fatal(`${where}: ${response.status} ${response.statusText}`.trimEnd());
  }
  return response;
}

// The whole file at `path`, asked for at `address`, as a Blob: its bytes stay with the
// browser, which takes them in off the page's thread.
export async function readFile(path, address) {
  const response = await openFile(path, address);
  try {
    return await response.blob();
  } catch (error) {
    throw new Fatal(`${facts.failures.readFile}: read ${path}: ${error.message}`);
  }
}

// The first `count` bytes of the Blob `file`, read from `path`.
export async function readHead(path, file, count) {
  try {
    return await file.slice(0, count).arrayBuffer();
  } catch (error) {
    throw new Fatal(`${facts.failures.readFile}: read ${path}: ${error.message}`);
  }
}
