// The application's icon (icons/32x32.png), carried in the page so the
// loading window shows it without a request of its own.
export const ICON_DATA_URL =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAAvElEQVR42mNgGIxANfm1AhAXAPF6IN5PIV4PNUuBGIsFgLgfiP/TCIPMFsBn+XkaWg7D57E6gsY+xwgJbHH+n85YAdkBBQPggAJkB6zHpdCv4f3/mK4PZGGQXjwOWI/sgP24FJ648es/uQCkF48D9o86gCgHlM/79H/Sxq8YGB1gUwPSS7EDcGF0QEYuGHXAqANGHTDqgFEHUOYAKuD9RDVIaIjXD6om2cA2Sge8WT4oOiYD3jUbFJ3TgQAACNjBnyLCF24AAAAASUVORK5CYII=';
