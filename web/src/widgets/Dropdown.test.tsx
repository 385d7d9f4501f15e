import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Dropdown, dropdownMinWidth, openDirection, type DropdownOption } from './Dropdown';

const OPTIONS: DropdownOption[] = [
  { value: 'a', label: 'Alpha' },
  { value: 'b', label: 'Bravo' },
  { value: 'c', label: 'Charlie' },
];

afterEach(() => {
  vi.restoreAllMocks();
});

function box(): HTMLElement {
  return screen.getByRole('button', { name: 'Pick' }).parentElement!;
}

// jsdom lays nothing out: put the box where a test needs it.
function placeBox(top: number, bottom: number, windowHeight: number): void {
  vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(windowHeight);
  vi.spyOn(box(), 'getBoundingClientRect').mockReturnValue({ top, bottom } as DOMRect);
}

describe('Dropdown', () => {
  it('shows the label of the current value, opens, reports a choice and closes', () => {
    const onChange = vi.fn();
    render(<Dropdown label="Pick" value="b" options={OPTIONS} onChange={onChange} />);
    const button = screen.getByRole('button', { name: 'Pick' });
    expect(button.textContent).toBe('Bravo');
    expect(screen.queryByRole('listbox')).toBeNull();

    fireEvent.click(button);
    const list = screen.getByRole('listbox');
    const options = within(list).getAllByRole('option');
    expect(options.map((o) => o.textContent)).toEqual(['Alpha', 'Bravo', 'Charlie']);
    expect(options.map((o) => o.getAttribute('aria-selected'))).toEqual(['false', 'true', 'false']);
    expect(options[2].getAttribute('title')).toBe('Charlie');

    fireEvent.click(options[2]);
    expect(onChange).toHaveBeenCalledWith('c');
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('reports the current value again when it is chosen again', () => {
    const onChange = vi.fn();
    render(<Dropdown label="Pick" value="a" options={OPTIONS} onChange={onChange} />);
    fireEvent.click(screen.getByRole('button', { name: 'Pick' }));
    fireEvent.click(screen.getByRole('option', { name: 'Alpha' }));
    expect(onChange).toHaveBeenCalledWith('a');
  });

  it('closes on a second press of its button and on a press outside, without a choice', () => {
    const onChange = vi.fn();
    render(
      <div>
        <p>elsewhere</p>
        <Dropdown label="Pick" value="a" options={OPTIONS} onChange={onChange} />
      </div>,
    );
    const button = screen.getByRole('button', { name: 'Pick' });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(screen.queryByRole('listbox')).toBeNull();

    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByRole('listbox'));
    expect(screen.getByRole('listbox')).toBeTruthy();
    fireEvent.mouseDown(screen.getByText('elsewhere'));
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
  });

  it('shows "Select..." and marks nothing for a value that no option has', () => {
    render(<Dropdown label="Pick" value="zz" options={OPTIONS} onChange={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Pick' }));
    expect(screen.getByRole('button', { name: 'Pick' }).textContent).toBe('Select...');
    expect(screen.getAllByRole('option').some((o) => o.getAttribute('aria-selected') === 'true')).toBe(false);
  });

  it('does not close on Escape', () => {
    render(<Dropdown label="Pick" value="a" options={OPTIONS} onChange={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Pick' }));
    fireEvent.keyDown(screen.getByRole('listbox'), { key: 'Escape' });
    expect(screen.getByRole('listbox')).toBeTruthy();
  });

  it.each([
    // top, bottom, window height → direction (maxHeight 200)
    ['near the bottom with more room above', 500, 530, 600, 'up'],
    ['with room below, whatever the room above', 500, 530, 800, 'down'],
    ['both rooms short: towards the larger one', 180, 210, 350, 'up'],
    ['both rooms short and equal: downwards', 150, 180, 330, 'down'],
  ])('opens %s', (_case, top, bottom, height, expected) => {
    render(<Dropdown label="Pick" value="a" options={OPTIONS} onChange={() => undefined} maxHeight={200} />);
    placeBox(top, bottom, height);
    fireEvent.click(screen.getByRole('button', { name: 'Pick' }));
    expect(screen.getByRole('listbox').dataset.direction).toBe(expected);
    expect(screen.getByRole('listbox').style.maxHeight).toBe('200px');
  });

  it('keeps its direction while open and measures again when maxHeight changes', () => {
    const { rerender } = render(
      <Dropdown label="Pick" value="a" options={OPTIONS} onChange={() => undefined} maxHeight={200} />,
    );
    placeBox(300, 330, 600);
    fireEvent.click(screen.getByRole('button', { name: 'Pick' }));
    expect(screen.getByRole('listbox').dataset.direction).toBe('down');

    placeBox(500, 530, 600);
    rerender(<Dropdown label="Pick" value="b" options={OPTIONS} onChange={() => undefined} maxHeight={200} />);
    expect(screen.getByRole('listbox').dataset.direction).toBe('down');
    rerender(<Dropdown label="Pick" value="b" options={OPTIONS} onChange={() => undefined} maxHeight={150} />);
    expect(screen.getByRole('listbox').dataset.direction).toBe('up');
  });

  it('sets its least width from minWidth or the longest label', () => {
    render(<Dropdown label="Pick" value="a" options={OPTIONS} onChange={() => undefined} className="flex-1" />);
    expect(box().style.minWidth).toBe('100px');
    expect(box().className).toContain('flex-1');
  });
});

describe('dropdownMinWidth', () => {
  it.each([
    ['the provider list', [{ value: 'g', label: 'Groq (Free & Fast)' }], undefined, 184],
    ['the interface languages', [{ value: 'id', label: 'Bahasa Indonesia' }], undefined, 168],
    ['short labels', [{ value: 'x', label: 'X' }], undefined, 100],
    ['a given minWidth', [{ value: 'id', label: 'Bahasa Indonesia' }], 140, 140],
  ])('gives %s its width', (_case, options, minWidth, expected) => {
    expect(dropdownMinWidth(options, minWidth)).toBe(expected);
  });
});

describe('openDirection', () => {
  it('opens up only when below is short of maxHeight and above is larger', () => {
    expect(openDirection(199, 200, 200)).toBe('up');
    expect(openDirection(200, 900, 200)).toBe('down');
    expect(openDirection(100, 100, 200)).toBe('down');
  });
});
